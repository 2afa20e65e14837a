"""Many runs: over threads of this process, or over a Dask cluster in chunks."""

import itertools
import math
import os
import signal
import threading
import time
from collections import deque

from lumbor._compact import kept
from lumbor._files import read_input
from lumbor._result import EngineError
from lumbor._run import file_names, run_bytes

# Runs per Dask task at most: enough that a task's cost outweighs its
# scheduling (a run takes milliseconds), few enough to spread a batch.
_LARGEST_CHUNK = 200
# Chunks in flight per worker thread of the cluster: keeps every worker busy
# while bounding what the client holds at once.
_CHUNKS_IN_FLIGHT_PER_THREAD = 4

# Set as the interpreter begins to shut down (sys.exit() in the main thread
# while a batch runs in another): the workers take no more inputs, so that
# the interpreter's wait for them is one run long.
_shutting_down = threading.Event()
try:
    threading._register_atexit(_shutting_down.set)
except (AttributeError, RuntimeError):  # no such hook: the workers end the batch first
    pass


def _positive(value, what):
    if value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, int) or value < 1:
        raise ValueError(f"{what} must be a whole number of at least 1, not {value!r}")
    return value


def _prepared(index, item, options, text_files):
    """An input as what a run needs: its bytes or text and the names the
    report shows (`text_files` for an input given as text). A path is read
    here, so that a cluster never needs the client's files."""
    if isinstance(item, (str, bytes)):
        return item, text_files
    if isinstance(item, os.PathLike):
        path = os.fspath(item)
        try:
            data = read_input(path)
        except OSError as error:
            raise OSError(f"input {index}: cannot read the input data file {path}: "
                          f"{error.strerror or error}") from error
        return data, file_names(options.get("name") or os.path.abspath(path))
    to_text = getattr(item, "to_text", None)
    if callable(to_text):
        text = to_text()
        if not isinstance(text, str):
            raise TypeError(f"input {index}: to_text() gave {type(text).__name__}, not str")
        return text, text_files
    raise TypeError(f"input {index} is a {type(item).__name__}: an input is the text of an "
                    "input data file (str), a path (os.PathLike) or an object with to_text()")


def _run_options(options):
    allowed = {"name", "report", "plot", "log", "source_date_epoch", "keep"}
    unknown = sorted(set(options) - allowed)
    if unknown:
        raise TypeError(f"batch got unknown run option(s): {', '.join(unknown)}")
    chosen = {k: v for k, v in options.items() if k != "name"}
    # Checked here, once, rather than by every run on the workers.
    if chosen.get("keep") is not None:
        chosen["keep"] = ("record",) + kept(chosen["keep"])
    return chosen


def _run_prepared(index, data, files, options):
    try:
        return run_bytes(data, files, **options)
    except EngineError as error:
        raise EngineError(f"input {index}: {error}") from error


def _run_chunk(first_index, chunk, options):
    """The runs of one Dask task, in order."""
    return [_run_prepared(first_index + k, data, files, options)
            for k, (data, files) in enumerate(chunk)]


def batch(inputs, *, workers=None, client=None, chunk_size=None, **run_options):
    """Runs every input and returns their Results in the order of `inputs`.

    An input is the text of an input data file (str or bytes), a path
    (os.PathLike: the file is read) or an object with a to_text() method (a
    lumbor.records.InputFile). The run options are those of lumbor.run.

    Without `client` the runs share `workers` threads of this process (default:
    one per core). With a Dask `client` the inputs are sent to its cluster in
    chunks of `chunk_size` runs (default: up to 200, fewer for a small batch so
    that every worker gets some) and the results gathered in order.

    An input with an error gives a Result holding the message while the others
    run on; a failure of the engine itself raises EngineError naming the input.

    With keep=("record",) every run gives a CompactResult (see lumbor.run):
    its summary rows and the tables named besides, made where the run ran, so
    that a cluster sends a few KB per run rather than the whole record.
    """
    workers = _positive(workers, "workers")
    chunk_size = _positive(chunk_size, "chunk_size")
    if client is not None and workers is not None:
        raise ValueError("give workers (threads of this process) or client (a Dask "
                         "cluster), not both")
    options = _run_options(run_options)
    text_files = file_names(run_options.get("name", "INPUT.dat"))
    items = list(inputs)
    if client is not None:
        return _on_cluster(items, client, chunk_size, run_options, options, text_files)
    workers = workers or os.cpu_count() or 1

    def one(indexed):
        index, item = indexed
        data, files = _prepared(index, item, run_options, text_files)
        return _run_prepared(index, data, files, options)

    # In the main thread a run may go on in place; in another thread, which may
    # be a daemon thread that the interpreter ends as it shuts down, the runs go
    # to workers of their own.
    if not items:
        return []
    if (workers == 1 or len(items) == 1) and threading.current_thread() is threading.main_thread():
        return [one(indexed) for indexed in enumerate(items)]
    return _on_threads(items, min(workers, len(items)), one)


def _on_threads(items, workers, one):
    """Runs `one` on every (index, item) over `workers` threads, each taking the
    next input as it becomes free: no future per run, so that the interpreter
    lock is held for as little as possible besides the engine's runs. When a
    run fails, or on an interrupt, the threads take no more inputs and end
    their runs under way; then the failure of the first such input (or the
    interrupt) goes on.

    The workers are not daemon threads: the interpreter waits for them as it
    shuts down. A daemon thread would be ended as it takes the interpreter lock
    back after a run, in the middle of the engine's frames."""
    results = [None] * len(items)
    take = itertools.count().__next__  # one index to each caller, under the interpreter lock
    failures = []
    stop = threading.Event()
    # One entry per worker that has left the engine for good: the count the
    # batch waits on. A join cut short by an interrupt may mark a thread as
    # ended while it still runs, so a join alone cannot be trusted then.
    finished = []

    def work():
        try:
            while not stop.is_set() and not _shutting_down.is_set():
                index = take()
                if index >= len(items):
                    return
                try:
                    results[index] = one((index, items[index]))
                except BaseException as error:  # handed on by the calling thread
                    failures.append((index, error))
                    stop.set()
        finally:
            finished.append(True)

    threads = []
    interrupt = None
    # The interrupts are held off while the workers start, so that each worker
    # started is one the batch waits for; one that came meanwhile is raised as
    # they are let through again.
    held = _hold_interrupts()
    try:
        for k in range(workers):
            thread = threading.Thread(target=work, name=f"lumbor-batch-{k}", daemon=False)
            try:
                thread.start()
            except RuntimeError:
                if not threads:
                    raise
                break  # no more threads to be had: the ones running share the work
            threads.append(thread)
    finally:
        try:
            _let_interrupts_through(held)
        except BaseException as error:  # an interrupt that came while they started
            stop.set()
            interrupt = error
    if interrupt is None:
        for thread in threads:
            try:
                thread.join()
            except BaseException as error:  # an interrupt: the workers end after their runs
                stop.set()
                interrupt = error
                break
    # After an interrupt the batch returns only when every worker has left the
    # engine, whatever further interrupts come meanwhile.
    while len(finished) < len(threads):
        try:
            time.sleep(0.001)
        except BaseException:
            stop.set()
    if interrupt is not None:
        raise interrupt
    if failures:
        raise min(failures, key=lambda failure: failure[0])[1]
    if _shutting_down.is_set() and any(r is None for r in results):
        raise RuntimeError("the interpreter is shutting down: the batch ended before its "
                           "last input")
    return results


def _hold_interrupts():
    """Blocks SIGINT and SIGTERM in the main thread (the one whose handlers
    raise); returns what to give back to _let_interrupts_through."""
    if threading.current_thread() is not threading.main_thread() or \
            not hasattr(signal, "pthread_sigmask"):
        return None
    return signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT, signal.SIGTERM})


def _let_interrupts_through(held):
    if held is not None:
        signal.pthread_sigmask(signal.SIG_SETMASK, held)


def _in_order(submissions, in_flight, unpack):
    """The results of the futures that `submissions` makes, in order, with at
    most `in_flight` of them submitted and not yet gathered. When one fails, the
    ones not yet begun are cancelled before its exception goes on."""
    results = []
    pending = deque()
    try:
        for future in submissions:
            pending.append(future)
            while len(pending) >= in_flight:
                results.extend(unpack(pending.popleft().result()))
        while pending:
            results.extend(unpack(pending.popleft().result()))
    finally:
        for future in pending:
            future.cancel()
    return results


def _on_cluster(items, client, chunk_size, run_options, options, text_files):
    threads = sum(client.nthreads().values()) or 1
    if chunk_size is None:
        chunk_size = max(1, min(_LARGEST_CHUNK,
                                math.ceil(len(items) / (threads * _CHUNKS_IN_FLIGHT_PER_THREAD))))

    def submissions():
        for start in range(0, len(items), chunk_size):
            chunk = [_prepared(start + k, item, run_options, text_files)
                     for k, item in enumerate(items[start:start + chunk_size])]
            yield client.submit(_run_chunk, start, chunk, options, pure=False)

    return _in_order(submissions(), max(2, threads * _CHUNKS_IN_FLIGHT_PER_THREAD),
                     lambda chunk: chunk)

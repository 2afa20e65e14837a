"""A batch in threads ends cleanly however the process around it ends:
sys.exit() in the main thread while another thread runs a batch, and Ctrl-C
during a batch, each tried a hundred times in processes of their own. The
interpreter once aborted (SIGABRT) when it ended a worker in the middle of the
engine's frames."""

import concurrent.futures
import signal
import subprocess
import sys
import textwrap

import pytest

from conftest import ROOT

TRIES = 100
AT_ONCE = 8

PRELUDE = textwrap.dedent(f"""
    import os, sys, threading, time
    import lumbor
    TEXTS = [open({str(ROOT / "examples" / "cantilever-sheet-pile.dat")!r}).read()] * 1000
""")


def start(script):
    return subprocess.Popen([sys.executable, "-c", PRELUDE + textwrap.dedent(script)],
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def tries(make, finish):
    """Runs TRIES processes, AT_ONCE at a time, each looked after by a thread
    of its own; `make(k)` starts try k, `finish(k, process)` ends it and
    returns its return code and standard error."""
    with concurrent.futures.ThreadPoolExecutor(AT_ONCE) as pool:
        return list(pool.map(lambda k: finish(k, make(k)), range(TRIES)))


def wait(process):
    _, err = process.communicate(timeout=120)
    return process.returncode, err


def test_sys_exit_while_a_thread_runs_a_batch_ends_the_process_normally():
    script = """
        # Try by try: from a thread, from a daemon thread, and from a daemon
        # thread with one worker.
        daemon, workers = [(False, 4), (True, 4), (True, 1)][int(sys.argv[1]) % 3]
        started = threading.Event()
        def batch():
            started.set()
            lumbor.batch(TEXTS, workers=workers)
        threading.Thread(target=batch, daemon=daemon).start()
        started.wait()
        time.sleep(int(sys.argv[1]) % 10 / 1000)
        sys.exit(3)
    """

    def make(k):
        return subprocess.Popen([sys.executable, "-c", PRELUDE + textwrap.dedent(script), str(k)],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)

    for code, err in tries(make, lambda k, p: wait(p)):
        assert code == 3, err
        assert "terminate called" not in err, err


def test_ctrl_c_during_a_batch_stops_it_with_no_run_left_under_way():
    script = """
        import lumbor._batch
        # Runs begun and runs ended, counted around the engine's calls.
        begun, ended = [], []
        engine_run = lumbor._batch._run_prepared
        def counted(*args):
            begun.append(1)
            try:
                return engine_run(*args)
            finally:
                ended.append(1)
        lumbor._batch._run_prepared = counted
        try:
            print("ready", flush=True)
            lumbor.batch(TEXTS, workers=4)
        except KeyboardInterrupt:
            # No run is under way once the batch has given up, and none begins.
            under_way, seen = len(begun) - len(ended), len(begun)
            time.sleep(0.02)
            sys.exit(7 if under_way == 0 and len(begun) == seen else 8)
        sys.exit(0)
    """

    def finish(k, process):
        assert process.stdout.readline() == "ready\n"
        # Into the batch by 0 to 29 ms.
        signal_at = (k * 7919) % 30 / 1000
        try:
            process.communicate(timeout=signal_at)
        except subprocess.TimeoutExpired:
            process.send_signal(signal.SIGINT)
        return wait(process)

    ends = tries(lambda k: start(script), finish)
    for code, err in ends:
        assert code in (7, 0), err
    assert sum(code == 7 for code, _ in ends) > TRIES // 2

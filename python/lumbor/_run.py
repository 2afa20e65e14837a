"""One run of the engine, in memory."""

import os
from pathlib import Path

from lumbor._compact import CompactResult, kept
from lumbor._files import read_input
from lumbor._loader import engine
from lumbor._result import result_of


_NAME_COLUMNS = 255


def file_names(name):
    """The names the report shows for an input data file `name`: the input
    itself and the report, plot data and iteration log beside it, as the
    command line names them."""
    if isinstance(name, os.PathLike):
        name = os.fspath(name)
    if not isinstance(name, str):
        raise TypeError(f"the name of an input must be a str or a path, not {type(name).__name__}")
    if not name or any(c in name for c in "\n\r\0"):
        raise ValueError(f"{name!r} cannot name an input data file: it is empty or holds a "
                         "line break or a NUL")
    path = Path(name)
    stem = path.parent / path.stem
    files = {"input": name,
             "report": f"{stem}.out",
             "plot_data": f"{stem}.plt",
             "iteration_log": f"{stem}.log"}
    # A record of the run-control file holds a name of 255 characters at most:
    # the command refuses longer names, and so does a run from Python.
    for shown in files.values():
        if len(os.fsencode(shown)) > _NAME_COLUMNS:
            raise ValueError(f"the file name {shown!r} is longer than {_NAME_COLUMNS} characters")
    return files


def _epoch(source_date_epoch):
    """The instant the report headers show, as the engine takes it: a whole
    number of seconds since 1970, or None for the local clock. Without an
    explicit value, the environment's SOURCE_DATE_EPOCH decides, as for the
    command line (a value that is no such number there means the local clock)."""
    if source_date_epoch is None:
        value = os.environ.get("SOURCE_DATE_EPOCH")
        return (value, False) if value else (None, False)
    if isinstance(source_date_epoch, bool) or not isinstance(source_date_epoch, (int, str)):
        raise TypeError("source_date_epoch must be a whole number of seconds since 1970")
    try:
        seconds = int(source_date_epoch)
    except ValueError:
        raise ValueError(f"source_date_epoch {source_date_epoch!r} is no whole number of "
                         "seconds since 1970") from None
    return str(seconds), True


def run_bytes(data, files, *, report=False, plot=False, log=False, source_date_epoch=None,
              keep=None):
    tables = kept(keep)
    epoch, strict = _epoch(source_date_epoch)
    found = engine().run(data, files["input"], files["report"], files["plot_data"],
                         files["iteration_log"], bool(report), bool(plot), bool(log),
                         epoch, strict, None if tables is None else files["input"])
    result = result_of(found, files)
    if tables is None:
        return result
    return CompactResult(result, tables, found["summary_rows"])


def run(text, *, name="INPUT.dat", report=False, plot=False, log=False,
        source_date_epoch=None, keep=None):
    """Runs the engine on `text`, the contents of an input data file (str, or
    bytes as read from a file).

    `name` is the input's file name that the report shows (its report, plot
    data and log are named after it; no file is read or written). With
    `report`, `plot` or `log` the Result holds those texts. The report header
    shows the instant `source_date_epoch` (seconds since 1970, UTC), else that
    of the environment's SOURCE_DATE_EPOCH, else the local date and time.

    With `keep`, a tuple of names holding "record", the run gives a
    CompactResult: how it ended, its summary rows and only the tables named
    besides ("stations", "tie_backs", "restraints", "node_reactions",
    "earth_pressure", "history", "curves", "messages", "extremes" of each
    problem; "envelopes" of the run). keep=("record",) keeps the summary rows
    alone, a few KB however long the wall, for studies of many variants.
    """
    if not isinstance(text, (str, bytes)):
        raise TypeError(f"run takes the text of an input data file (str or bytes), not "
                        f"{type(text).__name__}; use run_file for a path")
    return run_bytes(text, file_names(name), report=report, plot=plot, log=log,
                     source_date_epoch=source_date_epoch, keep=keep)


def run_file(path, *, name=None, **options):
    """Runs the engine on the input data file at `path`; the report names it and
    the report, plot data and log beside it as `lumbor INPUT` does (no file is
    written). Takes the options of run()."""
    data = read_input(path)
    if name is None:
        name = os.path.abspath(os.fspath(path))
    return run_bytes(data, file_names(name), **options)

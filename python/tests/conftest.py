"""Fixtures of the Python package's tests: the project's folders, the bundled
examples and the command-line program that the Python results are held
against."""

import json
import os
import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("*.dat"))
# The instant every report header of these tests shows.
EPOCH = 1700000000


def host_program():
    """The command-line program: from ctest, the one just built."""
    return Path(os.environ.get("LUMBOR_HOST", ROOT / "build" / "host" / "lumbor"))


def run_cli(input_path, *args):
    """Runs `lumbor INPUT ARGS...` with the fixed instant; returns the process."""
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(EPOCH))
    return subprocess.run([str(host_program()), str(input_path), *args], env=env,
                          capture_output=True, text=True, timeout=120, check=False)


@pytest.fixture
def cli_run(tmp_path):
    """Copies an example into a folder of its own and runs the command line on
    it with --json; returns the copy's path and the process. The report, plot
    data, log and JSON lie beside the copy."""
    def run(example):
        copy = tmp_path / example.name
        shutil.copyfile(example, copy)
        process = run_cli(copy, "--json")
        return copy, process
    return run


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def assert_same_data(got, want, where="result"):
    """Asserts that two Results (or any of their parts) hold the same data: the
    same keys and items, arrays of the same type, shape and values (NaN equal
    to NaN)."""
    import numpy as np
    from lumbor import Problem, Result
    if isinstance(want, Result):
        assert type(got) is type(want), where
        for key in ("files", "end", "code", "ok", "error", "stop_code", "console", "report",
                    "plot", "log", "problems", "envelopes"):
            assert_same_data(getattr(got, key), getattr(want, key), f"{where}.{key}")
    elif isinstance(want, Problem):
        assert type(got) is type(want), where
        assert_same_data(vars(got), vars(want), where)
    elif isinstance(want, dict):
        assert isinstance(got, dict) and got.keys() == want.keys(), where
        for key in want:
            assert_same_data(got[key], want[key], f"{where}.{key}")
    elif isinstance(want, list):
        assert isinstance(got, list) and len(got) == len(want), where
        for k, (a, b) in enumerate(zip(got, want)):
            assert_same_data(a, b, f"{where}[{k}]")
    elif isinstance(want, np.ndarray):
        assert isinstance(got, np.ndarray), where
        assert (got.dtype, got.shape) == (want.dtype, want.shape), where
        np.testing.assert_array_equal(got, want, err_msg=where)
    else:
        assert type(got) is type(want) and got == want, where

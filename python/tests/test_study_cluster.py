"""The example study on a Dask cluster started apart from it, as across
machines: a scheduler and two workers, each its own process on this machine,
the study connecting to the scheduler's address."""

import csv
import json
import os
import pathlib
import runpy
import signal
import subprocess
import sys
import time
import types

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "examples" / "study" / "tied_wall_study.py"
SMALL = ["--embedments", "10,20", "--prestresses", "0,40000", "--samples", "2"]

pytest.importorskip("distributed")


def dask_command():
    """`dask` of the interpreter running the tests."""
    return [sys.executable, "-m", "distributed.cli.dask_scheduler"], \
        [sys.executable, "-m", "distributed.cli.dask_worker"]


def importable_lumbor():
    """PYTHONPATH that gives another process the lumbor these tests import (its
    modules and its compiled part may lie in two folders), as a worker on
    another machine would have it set."""
    import lumbor
    folders = [str(pathlib.Path(p).resolve().parent) for p in lumbor.__path__]
    return os.pathsep.join(dict.fromkeys(folders))


def start(command, folder, log):
    # A session of its own: the process and anything it starts end together.
    env = dict(os.environ, PYTHONPATH=importable_lumbor())
    return subprocess.Popen(command, cwd=folder, stdout=log, stderr=subprocess.STDOUT,
                            env=env, start_new_session=True)


def end(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    """The scheduler's address, once two workers have joined it."""
    folder = tmp_path_factory.mktemp("cluster")
    scheduler_file = folder / "scheduler.json"
    scheduler_cmd, worker_cmd = dask_command()
    processes = []
    log = open(folder / "cluster.log", "wb")
    try:
        processes.append(start(scheduler_cmd + [
            "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
            "--scheduler-file", str(scheduler_file)], folder, log))
        deadline = time.monotonic() + 60
        while not scheduler_file.exists() or not scheduler_file.read_text().strip():
            assert processes[0].poll() is None, (folder / "cluster.log").read_text()
            assert time.monotonic() < deadline, "the scheduler did not start"
            time.sleep(0.1)
        address = json.loads(scheduler_file.read_text())["address"]
        for k in (1, 2):
            (folder / f"worker{k}").mkdir()
            processes.append(start(worker_cmd + [
                address, "--nthreads", "1", "--no-nanny", "--no-dashboard",
                "--host", "127.0.0.1", "--name", f"worker{k}",
                "--local-directory", str(folder / f"worker{k}")], folder, log))
        from distributed import Client
        with Client(address, timeout="30s") as client:
            client.wait_for_workers(2, timeout=60)
        yield address
    finally:
        for process in reversed(processes):
            end(process)
        log.close()


def load_study():
    return types.SimpleNamespace(**runpy.run_path(str(SCRIPT)))


def test_study_runs_on_the_cluster_at_the_address_given(cluster, tmp_path, capsys):
    study = load_study()
    out = tmp_path / "out"
    assert study.main(SMALL + ["--scheduler", cluster, "--out", str(out)]) == 0
    assert f"the Dask cluster at {cluster}" in capsys.readouterr().out
    with open(out / "variants.csv") as f:
        rows = list(csv.DictReader(f))
    assert len(rows) == 2 * 2 * 2
    # The same variants on threads of this process give the same table.
    again = tmp_path / "threads"
    assert study.main(SMALL + ["--threads", "--out", str(again)]) == 0
    assert (again / "variants.csv").read_text() == (out / "variants.csv").read_text()
    assert any(r["valid"] == "1" for r in rows)


@pytest.mark.parametrize("arguments, message", [
    (["--scheduler", "tls://127.0.0.1:8786"], "is a TLS address"),
    (["--scheduler", "tcp://127.0.0.1:9", "--threads"], "not both"),
    (["--tls-cert", "c.pem"], "go with --scheduler"),
    (["--scheduler", "tls://127.0.0.1:8786", "--tls-ca-file", "a.pem"], "go together"),
])
def test_a_cluster_that_cannot_be_used_is_named(arguments, message, tmp_path, capsys):
    study = load_study()
    try:
        code = study.main(SMALL + arguments + ["--out", str(tmp_path / "out")])
    except SystemExit as exit:  # refused by the argument parser
        code = exit.code
    assert code == 2
    assert message in capsys.readouterr().err
    assert not (tmp_path / "out").exists()


def test_a_scheduler_that_does_not_answer_is_named(tmp_path, capsys):
    study = load_study()
    # Port 9 (discard) of this machine: nothing of Dask listens there.
    assert study.main(SMALL + ["--scheduler", "tcp://127.0.0.1:9",
                               "--out", str(tmp_path / "out")]) == 2
    assert "cannot reach the Dask scheduler at tcp://127.0.0.1:9" in capsys.readouterr().err

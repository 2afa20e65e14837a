"""tools/setup-python makes `import lumbor` work for the python3 first on PATH:
the command of the README, run from the project folder, prints a summary."""

import os
import subprocess

from conftest import ROOT

COMMAND = ("import lumbor; print(lumbor.run(open('examples/cantilever-sheet-pile.dat')"
           ".read()).summary())")


def test_readme_command_works_after_setup(tmp_path):
    # A user site-packages of its own, so that the test leaves the real one alone.
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    env["PYTHONUSERBASE"] = str(tmp_path / "user")
    build = os.environ.get("LUMBOR_BUILD_DIR", str(ROOT / "build"))
    env["LUMBOR_BUILD_DIR"] = build
    setup = subprocess.run([str(ROOT / "tools" / "setup-python"), "--no-build"], env=env,
                           capture_output=True, text=True, timeout=120, check=False)
    assert setup.returncode == 0, setup.stdout + setup.stderr

    site = subprocess.run(["python3", "-m", "site", "--user-site"], env=env,
                          capture_output=True, text=True, check=True).stdout.strip()
    lines = open(os.path.join(site, "lumbor.pth")).read().splitlines()
    assert lines[:2] == [str(ROOT / "python"), os.path.join(build, "python")]
    # Debian's packages are named only for an interpreter that lacks NumPy of its own.
    own_numpy = subprocess.run(["python3", "-s", "-c", "import numpy"], env=env,
                               capture_output=True, check=False).returncode == 0
    assert len(lines) == (2 if own_numpy else 3)
    path = subprocess.run(["python3", "-c", "import site, sys; print(repr((sys.path, "
                           "site.getsitepackages())))"], env=env, capture_output=True,
                          text=True, check=True).stdout
    path, own = eval(path)
    debian = "/usr/lib/python3/dist-packages"
    if not own_numpy:
        # Debian's packages come after every folder of the interpreter's own.
        assert debian in path
        assert all(path.index(p) < path.index(debian) for p in own if p in path)

    done = subprocess.run(["python3", "-c", COMMAND], cwd=ROOT, env=env, capture_output=True,
                          text=True, timeout=120, check=False)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(
        "Problem 1: CANTILEVER SHEET-PILE WALL 30 FT, EXCAVATION 15 FT, PER FOOT OF WALL\n")
    assert done.stdout.endswith("The run ended normally.\n\n")

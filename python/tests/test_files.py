"""An input data file written from Python replaces only a missing path or a
regular file (a link to one is followed and kept), whole; any other target is
refused and left as it was, and no temporary file stays behind."""

import os
import stat

import pytest

from lumbor import records
from conftest import ROOT

CANTILEVER = ROOT / "examples" / "cantilever-sheet-pile.dat"
OLD = b"THE PREVIOUS FILE\n"


def make(kind, at):
    if kind == "regular file":
        at.write_bytes(OLD)
    elif kind == "directory":
        at.mkdir()
        (at / "kept.txt").write_bytes(OLD)
    elif kind == "FIFO":
        os.mkfifo(at)
    elif kind == "device node":
        if os.geteuid() != 0:
            pytest.skip("making a device node needs root")
        os.mknod(at, stat.S_IFCHR | 0o600, os.makedev(1, 3))


def state(folder):
    """Every path of `folder` as it stands: its kind, its link, its contents."""
    seen = {}
    for path in sorted(folder.rglob("*")):
        entry = os.readlink(path) if path.is_symlink() else ""
        if path.is_file():
            entry += f" file {path.read_bytes()!r}"
        elif path.is_dir():
            entry += " directory"
        elif path.exists():
            entry += f" {stat.S_IFMT(path.stat().st_mode):o}"
        seen[str(path.relative_to(folder))] = entry
    return seen


@pytest.mark.parametrize("through_link", [False, True], ids=["", "link to"])
@pytest.mark.parametrize("kind, writable", [
    ("regular file", True), ("missing", True), ("directory", False), ("FIFO", False),
    ("device node", False)])
def test_write_replaces_only_a_regular_file(tmp_path, kind, writable, through_link):
    place = tmp_path / "wall.dat"
    at = place
    if through_link:
        (tmp_path / "aside").mkdir()
        at = tmp_path / "aside" / "wall.dat"
        place.symlink_to(at)
        writable = writable and kind != "missing"  # a link that leads nowhere is refused
    make(kind, at)
    before = state(tmp_path)
    f = records.read(CANTILEVER)
    if writable:
        f.write(place)
        assert place.read_text() == CANTILEVER.read_text()
        assert place.is_symlink() == through_link
    else:
        with pytest.raises(OSError, match=f"cannot write {place}: it is "):
            f.write(place)
        assert state(tmp_path) == before
    assert not [p for p in tmp_path.rglob(".*")], "a temporary file was left"


def test_write_that_fails_leaves_the_previous_file(tmp_path, monkeypatch):
    place = tmp_path / "wall.dat"
    place.write_bytes(OLD)
    f = records.read(CANTILEVER)

    def failing_replace(*args):
        raise OSError("the disk is full")

    monkeypatch.setattr(os, "replace", failing_replace)
    with pytest.raises(OSError, match="the disk is full"):
        f.write(place)
    assert place.read_bytes() == OLD
    assert [p.name for p in tmp_path.iterdir()] == ["wall.dat"]


def test_an_input_that_is_no_regular_file_is_refused_at_once(tmp_path):
    """A FIFO where an input should be is refused rather than waited on."""
    import lumbor

    fifo = tmp_path / "pipe.dat"
    os.mkfifo(fifo)
    with pytest.raises(OSError, match="input 1: cannot read the input data file .*pipe.dat: "
                                      "it is a FIFO"):
        lumbor.batch([CANTILEVER, fifo], workers=1)
    with pytest.raises(OSError, match="it is a FIFO"):
        lumbor.run_file(fifo)

"""lumbor.records held to the engine: for every bundled example and every
run input of the fuzz corpus and its regressions, the records the package
reads (their first lines and values) are those the engine read, as
`lumbor check --json` names them, and a file the engine reads to its end is
written back exactly."""

import json
import math
import os
import pathlib
import subprocess

import pytest

from lumbor import records
from lumbor.records import Group, Record, RecordError, Table

ROOT = pathlib.Path(__file__).resolve().parents[2]
INPUTS = (sorted((ROOT / "examples").glob("*.dat"))
          + sorted((ROOT / "fuzz" / "corpus" / "run").iterdir())
          + sorted((ROOT / "fuzz" / "regressions" / "run").iterdir())
          + [ROOT / "python" / "tests" / "every-table.dat"])


def host():
    path = os.environ.get("LUMBOR_HOST") or str(ROOT / "build" / "host" / "lumbor")
    if not os.path.exists(path):
        pytest.skip(f"the command line {path} is not built")
    return path


def package_records(f):
    """Every record the package read, in file order: (first line, values)."""
    found = []

    def visit(part):
        if isinstance(part, Record):
            found.append(part)
        elif isinstance(part, Table):
            if part._owns_count:
                visit(part._count_record)
            if part._header is not None:
                visit(part._header)
            for row in part._rows:
                visit(row)
        elif isinstance(part, Group):
            for sub in part._parts.values():
                visit(sub)

    for p in f.problems:
        visit(p)
    return sorted(((r.line, list(r._values)) for r in found), key=lambda x: x[0])


def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        if isinstance(b, str):  # not a number or infinite, as the check writes it
            return str(a).lower().lstrip("+") in (b.lower(), b.lower().replace("inf", "infinity"))
        return a == b or (math.isnan(a) and math.isnan(b))
    if isinstance(a, str):
        return a.rstrip(" ") == b.rstrip(" ")
    return a == b


@pytest.mark.parametrize("path", INPUTS, ids=lambda p: p.name)
def test_the_package_reads_what_the_engine_reads(path):
    text = path.read_bytes()
    done = subprocess.run([host(), "check", "--json", str(path)], capture_output=True)
    checked = json.loads(done.stdout)
    try:
        f = records.parse(text)
    except RecordError:
        # The package refuses only a file the engine cannot read to its end.
        assert not checked["ok"]
        return
    engine = [(r["first_line"], [field["value"] for field in r["fields"]])
              for problem in checked["problems"] for r in problem["records"]]
    ours = package_records(f)
    if checked["ok"]:
        assert len(ours) == len(engine)
        assert f.to_text() == text.decode("utf-8", "surrogateescape")
    for (line, values), (engine_line, engine_values) in zip(ours, engine):
        assert line == engine_line
        assert len(values) == len(engine_values)
        assert all(same(a, b) for a, b in zip(values, engine_values)), (line, values, engine_values)

"""The input manual (docs/input.md) against the description of the input
(input/grammar.json): its tables are the description's, and the walls it
explains line by line run as written."""

import os
import re

import pytest

from lumbor import grammar

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MANUAL = os.path.join(ROOT, "docs", "input.md")


def manual_text():
    with open(MANUAL, encoding="utf-8") as f:
        return f.read()


def test_the_tables_of_the_manual_are_the_descriptions():
    text = manual_text()
    assert text == grammar.with_tables(text), (
        "docs/input.md differs from input/grammar.json: run tools/write-input-tables"
    )


def test_a_field_changed_in_the_description_changes_the_tables():
    doc = grammar.load()
    changed = dict(doc, records=dict(doc["records"]))
    control2 = dict(changed["records"]["CONTROL2"])
    control2["fields"] = control2["fields"][:-1]
    changed["records"]["CONTROL2"] = control2
    text = manual_text()
    assert grammar.with_tables(text, changed) != text


def test_every_record_of_the_description_has_a_table_in_the_manual():
    text = manual_text()
    for key, record in grammar.load()["records"].items():
        heading = f"### {record['label']} (`{key}`)"
        assert heading in text
        for field in record["fields"]:
            assert f"| `{field['name']}` |" in text


def worked_inputs():
    """The input files the manual explains line by line."""
    blocks = re.findall(r"```\n(.*?)```", manual_text(), re.S)
    return [b for b in blocks if b.splitlines() and len(b.splitlines()) > 10]


def test_the_si_cantilever_of_the_manual_runs_to_a_solution():
    lumbor = pytest.importorskip("lumbor._engine")
    del lumbor
    import lumbor as package

    cantilever = worked_inputs()[0]
    result = package.run(cantilever)
    assert result.ok, result.error
    assert result.problems[0].solved

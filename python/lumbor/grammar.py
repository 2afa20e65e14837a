"""The description of the input data file (input/grammar.json): its records,
their fields and the order and conditions in which the engine reads them.

The input manual's tables, the check command, the starter inputs and
``lumbor.records`` all read it, so the input is described in one place.
Only the standard library is used.
"""

from __future__ import annotations

import json
import os
import re
from functools import lru_cache

__all__ = ["load", "path", "condition_holds", "record_tables"]


def path() -> str:
    """The file of the description: input/grammar.json of the source tree."""
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(os.path.dirname(os.path.dirname(here)), "input", "grammar.json")


@lru_cache(maxsize=1)
def load() -> dict:
    """The description, as the JSON document it is."""
    with open(path(), encoding="utf-8") as f:
        return json.load(f)


_TOKEN = re.compile(r"\s*(\|\||&&|==|!=|<=|>=|<|>|\(|\)|-?\d+|[A-Za-z_][A-Za-z0-9_]*)")


def condition_holds(text: str, fields) -> bool:
    """Whether a condition of the description holds: fields (looked up in the
    mapping `fields`, 0 when absent) compared with integers, joined by && and
    || with parentheses."""
    tokens = []
    pos = 0
    while pos < len(text):
        if text[pos:].strip() == "":
            break
        m = _TOKEN.match(text, pos)
        if not m:
            raise ValueError(f"the condition {text!r} of the input grammar cannot be read")
        tokens.append(m.group(1))
        pos = m.end()
    at = 0

    def peek():
        return tokens[at] if at < len(tokens) else None

    def take():
        nonlocal at
        at += 1
        return tokens[at - 1]

    def operand():
        t = take()
        if t == "(":
            v = any_()
            if take() != ")":
                raise ValueError(f"the condition {text!r}: a parenthesis is not closed")
            return v
        if re.fullmatch(r"-?\d+", t):
            return int(t)
        return int(fields.get(t, 0))

    def comparison():
        left = operand()
        if peek() in ("==", "!=", "<=", ">=", "<", ">"):
            op = take()
            right = operand()
            return {
                "==": left == right, "!=": left != right, "<=": left <= right,
                ">=": left >= right, "<": left < right, ">": left > right,
            }[op]
        return left

    def all_():
        v = comparison()
        while peek() == "&&":
            take()
            r = comparison()
            v = bool(v) and bool(r)
        return v

    def any_():
        v = all_()
        while peek() == "||":
            take()
            r = all_()
            v = bool(v) or bool(r)
        return v

    result = any_()
    if at != len(tokens):
        raise ValueError(f"the condition {text!r}: unexpected {tokens[at]!r}")
    return bool(result)


def _cell(text: str) -> str:
    return str(text).replace("|", "\\|").replace("\n", " ")


def _unit(doc: dict, field: dict, system: str) -> str:
    unit = doc["units"][field["unit"]][system] if "unit" in field else ""
    printed = field.get("printed", {}).get(system)
    if printed and printed != unit:
        unit = f"{unit} (shown in {printed})"
    return unit


def _values(field: dict) -> str:
    parts = []
    if field.get("range"):
        parts.append(field["range"])
    for what in ("codes", "sentinels"):
        for k, v in field.get(what, {}).items():
            parts.append(f"{k}: {v}")
    if "initial" in field:
        parts.append(f"empty: {field['initial']}")
    return "; ".join(parts)


def reading_order(doc: dict | None = None) -> str:
    """The order in which the engine reads the records of a problem, with the
    conditions and counts that decide them, as a nested list."""
    doc = doc or load()
    records = doc["records"]
    out = []

    def name(item):
        key = item["read"]
        label = item.get("label", records[key]["label"])
        return f"{label} (`{key}`)"

    def walk(items, depth):
        pad = "  " * depth
        for item in items:
            if "read" in item:
                out.append(f"{pad}- {name(item)}")
            elif "table" not in item and "end_run_when" in item:
                out.append(f"{pad}- when `{item['end_run_when']}`: the run ends here")
            elif "when" in item:
                out.append(f"{pad}- when `{item['when']}`:")
                walk(item["then"], depth + 1)
            elif "table" in item:
                if "count_record" in item:
                    out.append(f"{pad}- {name(item['count_record'])}")
                if "end_run_when" in item:
                    out.append(f"{pad}- when `{item['end_run_when']}`: the run ends here")
                head = f"{pad}- `{item['count']}` {item['label']}"
                if "header" in item:
                    head += f", after a {name(item['header'])} when `{item['count']}` is above 0"
                if item.get("carried"):
                    head += " (a value left empty keeps the row before's)"
                out.append(head + ", each:")
                walk(item["rows"], depth + 1)
            elif "for_each" in item:
                out.append(f"{pad}- for every one of the {item['for_each'].replace('_', ' ')}:")
                walk(item["rows"], depth + 1)

    walk(doc["problem"], 0)
    out.append("")
    out.append(f"Another problem follows while `{doc['run']['next_problem_when']}`.")
    return "\n".join(out) + "\n"


def record_tables(doc: dict | None = None) -> str:
    """The tables of the manual: one per record, in the order of the
    description's records, each field with its type, units, meaning and values."""
    doc = doc or load()
    out = []
    for key, record in doc["records"].items():
        out.append(f"### {record['label']} (`{key}`)\n")
        if record.get("about"):
            out.append(f"{record['about'][0].upper()}{record['about'][1:]}.\n")
        out.append("| # | field | type | English | SI | meaning | values |")
        out.append("|---|---|---|---|---|---|---|")
        for i, f in enumerate(record["fields"], 1):
            meaning = f["meaning"]
            out.append(
                f"| {i} | `{f['name']}` | {f['type']} | {_cell(_unit(doc, f, 'english'))} | "
                f"{_cell(_unit(doc, f, 'si'))} | {_cell(meaning)} | {_cell(_values(f))} |"
            )
        out.append("")
    return "\n".join(out)


BEGIN = "<!-- The tables below are written from input/grammar.json by tools/write-input-tables. -->"
END = "<!-- End of the tables written from input/grammar.json. -->"


def with_tables(manual: str, doc: dict | None = None) -> str:
    """The manual `manual` with its record tables written anew from the description."""
    start = manual.index(BEGIN) + len(BEGIN)
    end = manual.index(END)
    doc = doc or load()
    generated = "### The order of the records\n\n" + reading_order(doc) + "\n" + record_tables(doc)
    return manual[:start] + "\n\n" + generated + "\n" + manual[end:]

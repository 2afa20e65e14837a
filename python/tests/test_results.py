"""A Result holds what the command line writes: the JSON document, the report,
plot data and log, the summary; its arrays hold the document's numbers."""

import json
import math

import numpy as np
import pytest

import lumbor
from conftest import EPOCH, EXAMPLES, load_json, run_cli


def values(rows, key):
    """A column of the document's rows as floats; null (a value that was not
    finite) as NaN."""
    return np.array([math.nan if r[key] is None else r[key] for r in rows], dtype=float)


def assert_column(array, rows, key, where):
    assert isinstance(array, np.ndarray), where
    assert array.shape == (len(rows),), where
    np.testing.assert_array_equal(array.astype(float), values(rows, key), err_msg=where)


def without_files(doc):
    return {k: v for k, v in doc.items() if k != "files"}


@pytest.fixture(scope="module")
def example_runs(tmp_path_factory):
    """Every bundled example run by the command line (--json, beside a copy of
    the input) and by lumbor.run_file on that copy, with the same instant."""
    runs = {}
    for example in EXAMPLES:
        folder = tmp_path_factory.mktemp(example.stem)
        copy = folder / example.name
        copy.write_bytes(example.read_bytes())
        process = run_cli(copy, "--json")
        assert process.returncode == 0, process.stderr
        result = lumbor.run_file(copy, report=True, plot=True, log=True,
                                 source_date_epoch=EPOCH)
        runs[example.stem] = (copy, process, result)
    return runs


@pytest.fixture(params=[e.stem for e in EXAMPLES])
def example(request, example_runs):
    return example_runs[request.param]


def test_json_is_the_command_lines_document(example):
    copy, _, result = example
    cli = load_json(copy.with_suffix(".json"))
    ours = json.loads(result.to_json())
    assert without_files(ours) == without_files(cli)
    assert ours["files"] == {"input": str(copy), "report": str(copy.with_suffix(".out")),
                             "plot_data": str(copy.with_suffix(".plt")),
                             "iteration_log": str(copy.with_suffix(".log"))}


def test_report_plot_and_log_are_the_files_the_command_line_writes(example):
    copy, _, result = example
    for text, suffix in ((result.report, ".out"), (result.plot, ".plt"), (result.log, ".log")):
        assert text.encode("utf-8", "surrogateescape") == copy.with_suffix(suffix).read_bytes(), suffix


def test_summary_is_the_command_lines_without_the_files(example):
    _, process, result = example
    file_lines = ("Report: ", "Plot data: ", "Iteration log: ", "JSON: ")
    expected = "".join(line for line in process.stdout.splitlines(keepends=True)
                       if not line.startswith(file_lines))
    assert result.summary() == expected


def test_arrays_hold_the_documents_numbers(example):
    copy, _, result = example
    doc = load_json(copy.with_suffix(".json"))
    assert result.end == doc["run"]["end"] and result.ok and result.error is None
    assert len(result.problems) == len(doc["problems"])
    for problem, p in zip(result.problems, doc["problems"]):
        where = f"{copy.name} problem {p['number']}"
        for key in ("number", "kind", "title", "heading", "units", "increments",
                    "increment_length", "excavation_depth", "wall_width", "tolerance",
                    "water_table_behind", "water_table_in_front", "solved", "outcome",
                    "iterations"):
            assert getattr(problem, key) == p[key], f"{where}: {key}"
        assert problem.stations_beyond_limit == p.get("stations_beyond_limit")
        # A valid solution has a row for every station 0 .. N.
        stations = problem.stations
        rows = p["stations"]
        assert len(rows) == (problem.increments + 1 if problem.valid else 0)
        for column in ("station", "depth", "deflection", "slope", "moment", "shear",
                       "soil_reaction", "net_force", "EI"):
            assert_column(stations[column], rows, column, f"{where}: stations {column}")
        for column in ("iteration", "stations_over_tolerance", "largest_change"):
            assert_column(problem.history[column], p["history"], column, f"{where}: {column}")
        for column in p["earth_pressure"][0] if p["earth_pressure"] else ():
            assert_column(problem.earth_pressure[column], p["earth_pressure"], column,
                          f"{where}: earth pressure {column}")
        assert len(problem.earth_pressure["depth"]) == len(p["earth_pressure"])
        assert problem.tie_backs == p["tie_backs"]
        assert problem.restraints == p["restraints"]
        assert problem.node_reactions == p["node_reactions"]
        assert problem.messages == p["messages"]
        assert len(problem.curves) == len(p["py_curves"])
        for curve, c in zip(problem.curves, p["py_curves"]):
            for key in ("station", "to_station", "continued", "depth"):
                assert curve[key] == c[key], f"{where}: curve {key}"
            assert curve["y"].shape == curve["p"].shape == (len(c["points"]),)
            assert [[y, q] for y, q in zip(curve["y"], curve["p"])] == c["points"]
        # The extremes are the values of largest magnitude, the first from the top.
        for name in ("deflection", "moment", "shear"):
            if not rows:
                assert problem.extremes[name] is None
                continue
            at = max(range(len(rows)), key=lambda s: (abs(rows[s][name]), -s))
            assert problem.extremes[name] == {"value": rows[at][name], "station": at,
                                              "depth": rows[at]["depth"]}, f"{where}: {name}"
    envelopes = doc["envelopes"]
    if envelopes is None:
        assert result.envelopes is None
    else:
        assert result.envelopes["stages"] == envelopes["stages"]
        assert result.envelopes["stages_on_another_grid"] == envelopes["stages_on_another_grid"]
        rows = envelopes["stations"]
        assert_column(result.envelopes["depth"], rows, "depth", "envelope depth")
        for column in ("deflection", "moment", "shear"):
            for key in ("max", "max_stage", "min", "min_stage"):
                got = result.envelopes[column][key]
                np.testing.assert_array_equal(got, [r[column][key] for r in rows])


SUMMARY_COLUMNS = [
    "file", "problem", "kind", "title", "run_end", "outcome", "message", "units",
    "max_deflection [in|m]", "max_deflection_depth [ft|m]",
    "max_moment [lb-in|kN-m]", "max_moment_depth [ft|m]",
    "max_shear [lb|kN]", "max_shear_depth [ft|m]",
    "tie_back_depths [ft|m]", "tie_back_forces [lb|kN]",
    "max_deflection_display [in|mm]", "max_moment_display [kip-ft/ft|kN·m/m]",
    "max_shear_display [kip/ft|kN/m]", "tie_back_forces_display [kip|kN]",
    "tie_back_horizontal_display [kip/ft|kN/m]"]


def test_summary_rows_tell_each_problems_extremes_and_tie_backs(example):
    copy, _, result = example
    rows = result.summary_rows()
    assert len(rows) == len(result.problems)
    for row, problem in zip(rows, result.problems):
        assert list(row) == SUMMARY_COLUMNS
        assert (row["file"], row["problem"], row["kind"], row["run_end"], row["outcome"]) == \
            (str(copy), problem.number, problem.kind, "finished", problem.outcome)
        assert row["units"] == problem.units["system"]
        for name, column in (("deflection", "max_deflection"), ("moment", "max_moment"),
                             ("shear", "max_shear")):
            extreme = problem.extremes[name]
            value = [v for k, v in row.items() if k.startswith(column + " ")][0]
            depth = [v for k, v in row.items() if k.startswith(column + "_depth")][0]
            assert (value, depth) == (extreme["value"], extreme["depth"])
        forces = [t["force_per_tie_back"] for t in problem.tie_backs]
        if forces:
            assert [float(f) for f in row["tie_back_forces [lb|kN]"].split(";")] == forces
            assert [float(d) for d in row["tie_back_depths [ft|m]"].split(";")] == \
                [t["depth"] for t in problem.tie_backs]
        else:
            assert row["tie_back_forces [lb|kN]"] is None


def test_summary_rows_of_an_input_error_carry_its_message():
    result = lumbor.run("WALL\n1 x 0\n")
    [row] = result.summary_rows()
    assert (row["run_end"], row["message"], row["outcome"], row["max_moment [lb-in|kN-m]"]) == \
        ("input_error", result.error, None, None)


def test_summary_rows_are_the_rows_of_the_batch_command(example_runs, tmp_path):
    import csv
    bad = tmp_path / "bad.dat"
    bad.write_text("WALL\n1 x 0\n")
    copies = [copy for copy, _, _ in example_runs.values()]
    summary = tmp_path / "summary.csv"
    process = run_cli("batch", *map(str, [bad] + copies), "--summary", str(summary))
    assert process.returncode == 2, process.stderr
    with open(summary, newline="") as f:
        table = list(csv.reader(f))
    assert table[0] == SUMMARY_COLUMNS
    ours = lumbor.run_file(bad).summary_rows()
    for _, _, result in example_runs.values():
        ours += result.summary_rows()
    assert len(table) - 1 == len(ours)
    for cells, row in zip(table[1:], ours):
        for cell, (column, value) in zip(cells, row.items()):
            where = f"{row['file']} problem {row['problem']}: {column}"
            if isinstance(value, float):
                assert float(cell) == value, where
            else:
                assert cell == ("" if value is None else str(value)), where

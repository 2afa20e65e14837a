"""Input files as named records: read as the engine reads them, changed by
name, written back so that the engine reads exactly the values set."""

import os
import pathlib
import pickle
import random
import re
import subprocess

import pytest

from lumbor import records
from lumbor.records import RecordError

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("*.dat"))
ANCHORED = ROOT / "examples" / "anchored-sheet-pile-layered.dat"
STAGED = ROOT / "examples" / "staged-excavation-tied.dat"


def host():
    path = os.environ.get("LUMBOR_HOST") or str(ROOT / "build" / "host" / "lumbor")
    if not os.path.exists(path):
        pytest.skip(f"the command line {path} is not built")
    return path


def run_engine(folder: pathlib.Path, text: str):
    """Runs the command line on `text` as INPUT.dat in `folder`; returns the
    exit code and the report, plot data and log, less the header lines that
    name the folder."""
    folder.mkdir()
    (folder / "INPUT.dat").write_bytes(text.encode("utf-8", "surrogateescape"))
    done = subprocess.run(
        [host(), str(folder / "INPUT.dat"), "--quiet"],
        env=dict(os.environ, SOURCE_DATE_EPOCH="1700000000"),
        capture_output=True,
        timeout=120,
    )
    outputs = {}
    for ext in ("out", "plt", "log"):
        lines = (folder / f"INPUT.{ext}").read_bytes().splitlines()
        outputs[ext] = [l for l in lines if str(folder).encode() not in l]
    return done.returncode, outputs


def report_of(tmp_path, name, text):
    code, outputs = run_engine(tmp_path / name, text)
    assert code == 0, outputs["out"][-20:]
    return [l.decode("latin-1") for l in outputs["out"]]


# ---- every bundled example -------------------------------------------------------------


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.name)
def test_bundled_example_reads_and_writes_back(path):
    text = path.read_text()
    f = records.read(path)
    assert f.to_text() == text
    assert records.parse(f.to_text(keep_layout=False)) == f
    assert f.copy() == f
    assert pickle.loads(pickle.dumps(f)) == f


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.name)
def test_bundled_example_written_anew_runs_to_the_same_outputs(tmp_path, path):
    # Every record written from its values alone: the engine must read the
    # very same numbers as from the original layout.
    rewritten = records.read(path).to_text(keep_layout=False)
    assert rewritten != path.read_text()
    original = run_engine(tmp_path / "original", path.read_text())
    again = run_engine(tmp_path / "rewritten", rewritten)
    assert original[0] == again[0]
    for ext in ("out", "plt", "log"):
        assert original[1][ext] == again[1][ext], ext


def test_staged_file_holds_its_stages_and_the_text_after_them():
    text = STAGED.read_text() + "NOT READ: THE LAST STAGE ENDED THE RUN\n1 2 3\n"
    f = records.parse(text)
    assert len(f) == 3
    assert [p.KEND for p in f] == [1, 2, 3]
    assert [p.NTIE for p in f] == [0, 1, 1]
    assert f.trailing.startswith("NOT READ")
    assert f.to_text() == text


# ---- changed values reach the report --------------------------------------------------------


def labelled(label, value):
    """A line of the control-record echo: six blanks, the label in 51
    columns, "= " and the value."""
    return "      " + label.ljust(51) + "= " + value


def test_changed_fields_reach_the_report(tmp_path):
    f = records.read(ANCHORED)
    p = f.problem
    # A longer wall on a coarser grid: 90 increments of 6.5 in, 48.75 ft.
    p.NINC = 90
    p.HINC = 6.5
    p.HWALL = 585.0
    p.wall_sections[0].XBOT = 48.75
    p.tie_backs[0].PTB = 52500.0
    for values in (p.soil_layers[0].top, p.soil_layers[0].bottom):
        values.PHI = 34.5
    report = report_of(tmp_path, "changed", f.to_text())

    assert labelled("HEIGHT OF WALL", "    48.750 FT") in report
    assert labelled("NUMBER OF INCREMENTS", "        90") in report
    assert labelled("INCREMENT LENGTH", "     6.500 IN") in report

    # The tie-back echo: the seven values in ten columns, 1P E10.3.
    tie = next(i for i, l in enumerate(report) if "TIE BACK DATA" in l)
    row = next(l for l in report[tie:] if l.startswith("      ") and "E+" in l)
    assert row == "      " + "".join(
        f"{v:10.3E}" for v in (5.0, 1.0, 29.0e6, 30.0, 15.0, 8.0, 52500.0)
    )

    # The soil information: the friction angle of the sand rows (F10.1 after
    # the layer number, the thickness and the strength), 32.0 no more.
    soil = next(i for i, l in enumerate(report) if "SOIL INFORMATION" in l)
    rows = [l for l in report[soil + 5 : soil + 20] if l[7:10].strip().isdigit()]
    angles = {l[29:39] for l in rows}
    assert "      34.5" in angles and "      32.0" not in angles


def test_changed_stage_values_reach_each_stage(tmp_path):
    f = records.read(STAGED)
    for stage, prestress in zip(f.problems[1:], (30000.0, 45000.0)):
        stage.tie_backs[0].PTB = prestress
    report = report_of(tmp_path, "stages", f.to_text())
    rows = [l for l in report if l.startswith("      ") and l.count("E+") == 7]
    assert [l[-10:] for l in rows] == [" 3.000E+04", " 4.500E+04"]


# ---- empty values, repeats and slashes ----------------------------------------------------------

# The anchored wall with a second tie back whose fields but depth and
# prestress are left empty (the engine keeps those of the tie back before),
# a repeat in the properties and a slash ending control record 2 early.
CARRIED = (
    ANCHORED.read_text()
    .replace("1 0 1 1 0 2 2 0 0 0 1 0", "1 0 1 1 0 2 2 0 0 0 2 0")
    .replace("80 6.0 50.0 0.001 240.0 12.0 480.0 100 0 0",
             "80 6.0 50.0 0.001 240.0 12.0 480.0 100 /")
    .replace("0 0 0 361.2 0 0 0 0 29.0E6 0 0 0", "3*0 361.2 4*0 29.0E6 3*0")
    .replace("40000.0   / tie back at 5 ft", "40000.0\n12.0,,,,,,30000.0   / tie back at 5 ft")
)


def test_empty_values_read_as_the_engine_takes_them():
    p = records.parse(CARRIED).problem
    second = p.tie_backs[1]
    assert second.as_dict() == dict(
        XTB=12.0, ATB=1.0, ETB=29.0e6, LTB=30.0, ANGTB=15.0, STB=8.0, PTB=30000.0
    )
    assert (p.UNUSED9, p.UNUSED10, p.MAXIT) == (0, 0, 100)
    props = p.cross_sections[0].props_top
    assert (props.P1, props.P4, props.P8, props.P9, props.KTAPER) == (0.0, 361.2, 0.0, 29.0e6, 0)


def test_a_value_carried_from_the_row_before_stays_when_that_row_changes(tmp_path):
    f = records.parse(CARRIED)
    p = f.problem
    p.tie_backs[0].STB = 10.0
    p.cross_sections[0].props_top.P2 = 0.5  # inside a repeat
    text = f.to_text()
    assert records.parse(text) == f
    assert "12.0 1.0 29000000.0 30.0 15.0 8.0 30000.0" in text
    assert "361.2" in text and "0.5" in text
    report = report_of(tmp_path, "carried", text)
    tie = next(i for i, l in enumerate(report) if "TIE BACK DATA" in l)
    rows = [l for l in report[tie:] if l.startswith("      ") and l.count("E+") == 7]
    assert [l[56:66] for l in rows] == [f"{10.0:10.3E}", f"{8.0:10.3E}"]


def test_changed_value_is_written_where_it_stood():
    f = records.parse(CARRIED)
    f.problem.NINC = 90
    f.problem.tie_backs[1].PTB = 31000.5
    lines = f.to_text().splitlines()
    assert lines[2] == "90 6.0 50.0 0.001 240.0 12.0 480.0 100 /"
    assert lines[14].startswith("12.0,,,,,,31000.5   / tie back at 5 ft")


# The anchored wall again in other free-format forms of the same values: a
# record over two lines, commas and tabs, a blank line, repeats, empty values,
# double quotes, a D exponent and an exponent after its sign alone.
OTHER_FORMS = (
    ANCHORED.read_text()
    .replace("1 0 1 1 0 2 2 0 0 0 1 0 ", "1 0 1 1 0 2\n2 0 0 0 1 0 ")
    .replace("80 6.0 50.0 0.001 240.0 12.0 480.0 100 0 0",
             "80,6.0,\t50.0, 0.001 ,240.0 12.0 480.0 100 2*")
    .replace("0.0 40.0 1 ", "\n0.0 40.0 1 ")
    .replace("'PZ 35 SHEET PILING'", '"PZ 35 SHEET PILING"')
    .replace("0 0 0 361.2 0 0 0 0 29.0E6 0 0 0", "3*0 361.2 4*0 29.0E6 3*0")
    .replace("0 0 0.0 0 0\n", ",,0.0,,,\n")
    .replace("5.0 1.0 29.0E6 30.0 15.0 8.0 40000.0", "5.0 1.0 29.0D6 30.0 15.0 8.0 4.0+4")
    .replace("0.0694 0 32.0 0 90.0 0 / top", "0.0694,0,32.0,0,90.0,0 / top")
)


def test_other_free_format_forms_read_as_the_engine_reads_them(tmp_path):
    assert OTHER_FORMS.count("\n") == ANCHORED.read_text().count("\n") + 2
    f = records.parse(OTHER_FORMS)
    assert f == records.read(ANCHORED)
    assert f.to_text() == OTHER_FORMS
    original = run_engine(tmp_path / "original", ANCHORED.read_text())
    other = run_engine(tmp_path / "other", OTHER_FORMS)
    assert original == other
    f.problem.tie_backs[0].PTB = 45000.0
    assert "5.0 1.0 29.0D6 30.0 15.0 8.0 45000.0" in f.to_text()


@pytest.mark.parametrize(
    "ending", ["\r\n", "\r"], ids=["carriage return and line feed", "carriage return"]
)
def test_line_endings_are_kept(ending):
    text = ANCHORED.read_text().replace("\n", ending)
    f = records.parse(text)
    assert f.to_text() == text
    f.problem.NINC = 90
    out = f.to_text()
    assert out == text.replace(ending + "80 6.0", ending + "90 6.0")


def test_values_round_trip_exactly():
    f = records.read(ANCHORED)
    p = f.problem
    p.HINC = 0.1 + 0.2
    p.DEFTOL = 1e-300
    p.soil_layers[0].top.STRENGTH = -0.0
    p.cross_sections[0].SECNAME = "IT'S A \"PILE\", 35/2"
    p.TITLE = "A WALL, 40 FT / WITH 'QUOTES'"
    q = records.parse(f.to_text()).problem
    assert q.HINC == 0.1 + 0.2 and q.DEFTOL == 1e-300
    assert str(q.soil_layers[0].top.STRENGTH) == "-0.0"
    assert q.cross_sections[0].SECNAME == "IT'S A \"PILE\", 35/2"
    assert q.TITLE == "A WALL, 40 FT / WITH 'QUOTES'"


# ---- tables and their counts -------------------------------------------------------------------


def test_counts_follow_the_rows():
    f = records.read(ANCHORED)
    p = f.problem
    layer = p.soil_layers[1].copy()
    layer.XLAY = 720.0
    p.soil_layers.append(layer)
    del p.surcharges[0]
    p.tie_backs.append(XTB=12.0, ATB=1.0, ETB=29.0e6, LTB=25.0, ANGTB=15.0, STB=8.0, PTB=1e4)
    p.modification_factors.append(XMOD=240.0, PMOD=0.8, YMOD=1.0)
    assert (p.NLAY, p.NSUR, p.NTIE, p.NPYMOD, p.KPYMOD) == (3, 0, 2, 1, 0)
    q = records.parse(f.to_text()).problem
    assert q == p
    assert q.soil_layers[2].XLAY == 720.0 and q.tie_backs[1].LTB == 25.0
    # Without rows the table has no flag record either.
    p.modification_factors.clear()
    assert p.NPYMOD == 0 and p.modification_factors.header is None
    assert records.parse(f.to_text()).problem == p


def test_rows_of_tables_with_a_count_in_their_rows():
    text = (ROOT / "examples" / "cantilever-sheet-pile.dat").read_text()
    f = records.parse(text)
    curve = f.problem.py_curves[0]
    assert (curve.IPYSTA, curve.NPYPT, len(curve.points)) == (30, 3, 3)
    curve.points.insert(1, YPT=-5.0, PPT=0.0)
    assert curve.NPYPT == 4
    assert records.parse(f.to_text()) == f


@pytest.mark.parametrize(
    "change, message",
    [
        (lambda p: setattr(p, "NLAY", 3),
         "NLAY = 3 announces 3 rows of the soil layers, which holds 2"),
        (lambda p: setattr(p.cross_sections[0].props_top, "KTAPER", 1),
         "the engine reads the bottom dimensions of cross section 1 here (KTAPER is above 0)"),
        (lambda p: (setattr(p, "KEP", 0), setattr(p, "KPYOP", 0)),
         "the engine does not read wall_and_water of problem 1"),
        (lambda p: setattr(p, "KEND", 1), "KEND = 1 of problem 1 announces another problem"),
        (lambda p: setattr(p, "NSDS", -1), "the engine does not read wall_sections of problem 1"),
    ],
    ids=["count unlike its rows", "taper without bottom records", "soil data not asked for",
         "another problem announced", "run ended by a negative count"],
)
def test_records_the_counts_and_options_do_not_ask_for_are_refused(change, message):
    f = records.read(ANCHORED)
    change(f.problem)
    with pytest.raises(RecordError, match=message.replace("(", r"\(").replace(")", r"\)")):
        f.to_text()


def test_a_stage_that_ends_the_run_before_the_last_is_refused():
    f = records.read(STAGED)
    f.problems[0].KEND = 0
    with pytest.raises(RecordError, match="KEND = 0 of problem 1 ends the run .* 2 problem"):
        f.to_text()


def test_a_copy_is_independent():
    f = records.read(ANCHORED)
    g = f.copy()
    g.problem.tie_backs[0].PTB = 1.0
    g.problem.soil_layers.pop()
    assert f.problem.tie_backs[0].PTB == 40000.0
    assert f.problem.NLAY == 2 and g.problem.NLAY == 1


def test_names_and_their_errors():
    p = records.read(ANCHORED).problem
    assert p.ninc == p.NINC == p["NINC"] == p.control2.NINC == p.control2["ninc"] == 80
    assert p.soil_layers[0].top.phi == 32.0
    with pytest.raises(AttributeError, match="PHI is a field of several records"):
        p.soil_layers[0].PHI
    with pytest.raises(AttributeError, match="use tie_backs\\[i\\].PTB"):
        p.PTB
    with pytest.raises(AttributeError, match="no field 'PHY'"):
        p.soil_layers[0].top.PHY


@pytest.mark.parametrize(
    "field, value, message",
    [
        ("NINC", 80.5, "read as an integer: 80.5 is not a whole number"),
        ("NINC", True, "takes a number"),
        ("NINC", 2**31, "32-bit integer"),
        ("HINC", float("nan"), "finite number"),
        ("HINC", float("inf"), "finite number"),
        ("HINC", "6.0", "takes a number"),
        ("TITLE", "X" * 71, "read in 70 columns"),
        ("TITLE", "TWO\nLINES", "line breaks"),
    ],
)
def test_values_the_engine_could_not_read_as_given_are_refused(field, value, message):
    p = records.read(ANCHORED).problem
    with pytest.raises(RecordError, match=message):
        setattr(p, field, value)


def test_whole_reals_go_to_integer_fields():
    p = records.read(ANCHORED).problem
    p.NINC = 90.0
    assert p.NINC == 90 and isinstance(p.NINC, int)


# ---- files that cannot be read ------------------------------------------------------------------

BAD_FILES = [
    ("", 1, "the file is empty"),
    ("TITLE\n1 0 1 1 0 2 2 0 0.5 0 1 0\n", 2,
     "expected an integer for NSTAGE of the control record 1, found '0.5'"),
    ("TITLE\n1 0 0 0 0 0 0 0 0 0 0 0\n80 SIX 50.0 0.001 240.0 12.0 480.0 100 0 0\n", 3,
     "expected a real for HINC of the control record 2, found 'SIX'"),
    ("TITLE\n1 0 0 0 0 0 0 0 0 0 0 0\n80 6.0 50.0\n0.001 240.0\n", 4,
     "the file ends inside the control record 2, which holds NINC HINC"),
    ("TITLE\n1 0 0 0 0 0 0 0 0 0 0 0\n80 6.0 50.0 0.001 240.0 12.0 480.0 100 0 0\n", 3,
     "the file ends inside the end-of-problem record"),
    ("TITLE\n1 0 0 0 0 0 0 0 0 0 0 0\n0*80 6.0\n", 3, "expected an integer for NINC"),
    ("TITLE\n1 0 1 1 0 0 0 0 0 0 0 0\n80 6.0 50.0 0.001 240.0 12.0 480.0 100 0 0\n"
     "0 40 1\n1 1 6 0\n'PZ'35\n",
     6, "expected a text for SECNAME of the name of cross section 1, found \"'PZ'35\""),
]


@pytest.mark.parametrize("text, line, message", BAD_FILES,
                         ids=["empty", "point in an integer", "word in a real", "ends in a record",
                              "no end record", "repeat of zero", "text after its quote"])
def test_files_that_cannot_be_read_name_the_line(text, line, message):
    with pytest.raises(RecordError) as caught:
        records.parse(text)
    assert caught.value.line == line
    assert message in str(caught.value)
    assert str(caught.value).startswith(f"line {line}: ")


def test_a_negative_count_ends_the_problem_where_the_engine_ends_the_run():
    text = "TITLE\n1 -1 1 1 0 0 0 0 0 0 0 0\n80 6.0 50.0 0.001 240.0 12.0 480.0 100 0 0\nNOT READ\n"
    f = records.parse(text)
    assert f.problem.parts() == ["title", "control1", "control2"]
    assert f.trailing == "NOT READ\n"
    assert f.to_text() == text


# ---- the tables the bundled examples leave out ------------------------------------------------

# A specified slope, a type-10 section with its bars, strands, N11 and N14
# records and two thrust levels, a user bending-stiffness set, a p-y
# modification factor, a surcharge row and a user curve read before the
# generated ones.
EVERY = pathlib.Path(__file__).with_name("every-table.dat")


def test_every_table_is_read_to_the_end_and_runs_as_written_anew(tmp_path):
    f = records.read(EVERY)
    p = f.problem
    assert f.trailing == "" and p.KEND == 0
    assert p.parts() == [
        "title", "control1", "control2", "specified_deflections", "wall_sections",
        "cross_sections", "user_ei_sets", "loads", "restraints", "tie_backs",
        "modification_factors", "specified_pressure", "wall_and_water", "surcharge",
        "surcharges", "soil_layers", "py_curves", "end"]
    shaft = p.cross_sections[1]
    assert [len(shaft[t]) for t in ("bars", "strands", "n11", "n14", "levels")] == [1, 1, 1, 1, 2]
    assert shaft.K29 == 1 and p.cross_sections[0].parts()[2:6] == [
        "dims_top", "props_top", "dims_bottom", "props_bottom"]
    assert (p.KPYMOD, p.py_curves[0].IPYSTA, len(p.user_ei_sets[0].points)) == (1, 30, 4)

    original = run_engine(tmp_path / "original", EVERY.read_text())
    assert original[0] == 0
    assert not any(b"ERROR" in line for line in original[1]["out"])
    assert run_engine(tmp_path / "rewritten", f.to_text(keep_layout=False)) == original


def test_a_changed_user_set_reaches_the_report(tmp_path):
    f = records.read(EVERY)
    user_set = f.problem.user_ei_sets[0]
    user_set.THRUST = 150.0
    user_set.points.append(BMOM=700.0, CURV=0.05)
    assert user_set.NPTS == 5
    report = report_of(tmp_path, "set", f.to_text())
    echo = next(i for i, l in enumerate(report) if "* USER DEFINED NONLINEAR EI *" in l)
    assert report[echo + 4].startswith("        AXIAL THRUST =  " + f"{150.0:10.4f}")
    assert report[echo + 12].split()[0] == "5"


# ---- the same values in random free-format forms --------------------------------------------

TOKEN = re.compile(r"'(?:[^']|'')*'|\S+")


def random_forms(text: str, rng: random.Random) -> str:
    """`text`, a single problem written one record a line, with the values of
    each record in other forms the engine reads as the same values: blanks,
    tabs or commas between them, records over several lines, repeats of equal
    values, blank lines and comments, other forms of the numbers."""

    def number(t):
        if t.startswith("'") or not re.fullmatch(r"-?[0-9.]+(e[-+][0-9]+)?", t):
            return t
        form = rng.randrange(5)
        if form == 1 and not t.startswith("-"):
            return "+" + t
        if "e" in t:
            mantissa, exponent = t.split("e")
            return [t, t, mantissa + "D" + exponent, mantissa + exponent, t.upper()][form]
        if "." in t and form == 2:
            return t + "00"
        return t

    lines = text.splitlines()
    out = [lines[0]]
    for line in lines[1:]:
        tokens = [number(t) for t in TOKEN.findall(line)]
        if rng.random() < 0.5:  # repeats of equal unquoted values
            merged = []
            for t in tokens:
                if merged and not t.startswith("'") and merged[-1][1] == t:
                    merged[-1][0] += 1
                else:
                    merged.append([1, t])
            tokens = [t if n == 1 else f"{n}*{t}" for n, t in merged]
        if rng.random() < 0.2:
            out.append(rng.choice(["", "   ", "\t"]))
        record = tokens[0]
        for t in tokens[1:]:
            record += rng.choice([" ", "  ", "\t", ",", " , ", "\n"]) + t
        if rng.random() < 0.3:
            record += rng.choice(["  / a comment, with 'quotes'", " /", "\t/x"])
        out.append(record)
    return "\n".join(out) + "\n"


@pytest.mark.parametrize("seed", [1, 2])
@pytest.mark.parametrize("name", ["anchored-sheet-pile-layered.dat", "tied-soldier-pile.dat",
                                  "soldier-pile-in-rock.dat"])
def test_random_forms_of_the_same_values_read_and_run_alike(tmp_path, name, seed):
    path = ROOT / "examples" / name
    f = records.read(path)
    text = random_forms(f.to_text(keep_layout=False), random.Random(seed))
    assert records.parse(text) == f
    assert records.parse(text).to_text() == text
    assert run_engine(tmp_path / "original", path.read_text()) == \
        run_engine(tmp_path / "forms", text)


# ---- damaged files: the reader follows the engine or refuses what the engine refuses ----------


def damaged(text: str, rng: random.Random) -> str:
    """`text` with a few characters of the input syntax changed, put in or
    taken out."""
    chars = list(text)
    for _ in range(rng.randint(1, 4)):
        i = rng.randrange(len(chars))
        op = rng.randrange(3)
        if op == 0:
            chars[i] = rng.choice(" \t,/*'\"\n0123456789.-+Ee")
        elif op == 1:
            chars.insert(i, rng.choice(" \t,/*'\"\n0123456789.-+Ee"))
        else:
            del chars[i]
    return "".join(chars)


def test_damaged_files_are_read_as_the_engine_reads_them_or_refused(tmp_path):
    # A damaged file the reader takes, written anew, runs as the damaged file
    # does; one it refuses, the engine does not run to its end either.
    rng = random.Random(18)
    texts = [p.read_text() for p in EXAMPLES] + [EVERY.read_text()]
    for n in range(120):
        text = damaged(rng.choice(texts), rng)
        try:
            f = records.parse(text)
        except RecordError as e:
            code, _ = run_engine(tmp_path / f"refused{n}", text)
            assert code != 0, (str(e), text)
            continue
        assert f.to_text() == text
        code, outputs = run_engine(tmp_path / f"damaged{n}", text)
        again, rewritten = run_engine(tmp_path / f"rewritten{n}", f.to_text(keep_layout=False))
        assert again == code, text
        if code == 0:
            assert rewritten == outputs, text

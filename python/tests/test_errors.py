"""How a run that does not finish comes back: an input error or a stop as a
Result with its message, a failure of the engine as EngineError; and how the
package refuses arguments it cannot use."""

import json
import pickle
import zlib

import pytest

import lumbor
import lumbor._run
from conftest import EPOCH, EXAMPLES, ROOT

CANTILEVER = (ROOT / "examples" / "cantilever-sheet-pile.dat").read_text()
ANCHORED = (ROOT / "examples" / "anchored-sheet-pile-layered.dat").read_text()

# The soft clay of the anchored wall turned into rock without a compressive
# strength, which the rock curves cannot take: the curve generation stops.
CLAY = ("1 600.0                / soft clay down to 50 ft\n"
        "0.0637 5.0 0 0.01 0 0  / top: 110 pcf, c = 720 psf, e50 = 0.01\n"
        "0.0637 7.0 0 0.01 0 0  / bottom: c = 1000 psf\n")
assert CLAY in ANCHORED
ROCK_WITHOUT_STRENGTH = ANCHORED.replace(
    CLAY, "6 600.0\n0.0637 0 0 0.01 100 0\n0.0637 0 0 0.01 100 0\n")


@pytest.mark.parametrize("text, message", [
    ("WALL\n1 x 0\n", "INVALID INTEGER 'x' AT LINE 2"),
    ("WALL\n1 0 1 1 0 0 0 31 0 0 0 0\n", "ENDS AT LINE 2"),
    (CANTILEVER.replace("1 0 1 1 0 0 0 31 0 0 0 0", "1 0 1 1 0 0 0 3.5 0 0 0 0"), "AT LINE 2"),
], ids=["text in a number", "file ends inside a problem", "decimal point in a count"])
def test_input_error_comes_back_with_its_message(text, message):
    result = lumbor.run(text, report=True)
    assert (result.ok, result.end) == (False, "input_error")
    assert message in result.error
    # The message is the one the report ends with and the document names.
    assert f"\n     {result.error}\n" in result.report
    assert result.problems[-1].messages[-1] == {"kind": "error", "text": result.error}
    doc = json.loads(result.to_json())
    assert doc["run"] == {"end": "input_error", "error": result.error}
    assert result.summary().endswith(f"The input has an error: {result.error}\n")


def test_stop_comes_back_with_its_code_and_the_warning_before_it():
    result = lumbor.run(ROCK_WITHOUT_STRENGTH)
    assert (result.ok, result.end) == (False, "stopped")
    assert result.error == f"the run stopped (code {result.stop_code or 'none'})"
    kinds = [m["kind"] for m in result.problems[0].messages]
    assert kinds == ["warning", "stop"]
    assert json.loads(result.to_json())["run"] == {"end": "stopped", "stop_code": result.stop_code}


@pytest.mark.parametrize("end", ["unexpected", "not_started", "write_failed"])
def test_failure_of_the_engine_raises(monkeypatch, end):
    """No input makes the engine fail, so its failure is played here: whatever
    the engine hands back for it must raise, alone and within a batch."""
    real = lumbor._run.engine()

    calls = []

    class FailingEngine:
        """The engine, failing on the inputs whose title says so."""
        def run(self, text, *args):
            calls.append(text)
            found = real.run(text, *args)
            if text.startswith("FAIL"):
                found.update(end=end, code=2, text="std::bad_alloc")
            return found

    monkeypatch.setattr(lumbor._run, "engine", FailingEngine)
    failing = "FAIL" + CANTILEVER
    with pytest.raises(lumbor.EngineError, match=f"INPUT.dat \\({end}\\): std::bad_alloc"):
        lumbor.run(failing)
    with pytest.raises(lumbor.EngineError, match="input 2: .*std::bad_alloc"):
        lumbor.batch([CANTILEVER, "WALL\n", failing, CANTILEVER], workers=2)
    # The runs not yet begun when one fails are not carried out.
    calls.clear()
    with pytest.raises(lumbor.EngineError, match="input 2: "):
        lumbor.batch([CANTILEVER, CANTILEVER, failing] + [CANTILEVER] * 2000, workers=2)
    assert len(calls) < 200


@pytest.mark.parametrize("call, error, message", [
    (lambda: lumbor.run(42), TypeError, "str or bytes"),
    (lambda: lumbor.run(ROOT / "examples" / "cantilever-sheet-pile.dat"), TypeError, "run_file"),
    (lambda: lumbor.run(CANTILEVER, name=""), ValueError, "cannot name"),
    (lambda: lumbor.run(CANTILEVER, name="a\nb.dat"), ValueError, "line break"),
    (lambda: lumbor.run(CANTILEVER, name="w" * 252 + ".dat"), ValueError, "longer than 255"),
    (lambda: lumbor.run(CANTILEVER, source_date_epoch=10**20), ValueError, "source_date_epoch"),
    (lambda: lumbor.run(CANTILEVER, source_date_epoch="soon"), ValueError, "source_date_epoch"),
    (lambda: lumbor.run(CANTILEVER, source_date_epoch=1.5), TypeError, "source_date_epoch"),
    (lambda: lumbor.run_file(ROOT / "no-such-file.dat"), FileNotFoundError, "no-such-file"),
    (lambda: lumbor.batch([CANTILEVER], workers=0), ValueError, "workers"),
    (lambda: lumbor.batch([CANTILEVER], chunk_size=0), ValueError, "chunk_size"),
    (lambda: lumbor.batch([CANTILEVER], workers=2, client=object()), ValueError, "not both"),
    (lambda: lumbor.batch([CANTILEVER], reports=True), TypeError, "reports"),
    (lambda: lumbor.batch([CANTILEVER, 7]), TypeError, "input 1 is a int"),
    (lambda: lumbor.batch([ROOT / "no-such-file.dat"]), OSError, "input 0: .*no-such-file"),
], ids=["number", "path to run", "empty name", "name with a line break", "name too long for its record",
        "epoch beyond the calendar",
        "epoch not a number", "epoch not whole", "missing file", "no workers", "empty chunks",
        "threads and cluster", "unknown option", "input of no kind", "missing file in a batch"])
def test_arguments_it_cannot_use_are_refused(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_report_date_follows_the_environment_unless_given(monkeypatch):
    monkeypatch.setenv("SOURCE_DATE_EPOCH", str(EPOCH))
    from_environment = lumbor.run(CANTILEVER, report=True).report
    given = lumbor.run(CANTILEVER, report=True, source_date_epoch=EPOCH).report
    assert from_environment == given
    # 2023-11-14 22:13:20 UTC
    assert "2023" in from_environment and "22:13:20" in from_environment
    other = lumbor.run(CANTILEVER, report=True, source_date_epoch=0).report
    assert "1970" in other and "2023" not in other


def test_title_that_is_not_utf8_keeps_its_bytes():
    """An old input may hold its title in a one-byte code page: the report keeps
    the bytes, the document shows them as U+FFFD."""
    data = "MUR DE SOUT\xc8NEMENT\n".encode("latin-1") + CANTILEVER.split("\n", 1)[1].encode()
    result = lumbor.run(data, report=True, source_date_epoch=EPOCH)
    assert result.ok
    assert result.problems[0].title.encode("utf-8", "surrogateescape") == b"MUR DE SOUT\xc8NEMENT"
    assert b"MUR DE SOUT\xc8NEMENT" in result.report.encode("utf-8", "surrogateescape")
    assert json.loads(result.to_json())["problems"][0]["title"] == "MUR DE SOUT\ufffdNEMENT"
    assert "MUR DE SOUT" in result.summary()


def test_results_survive_pickling():
    for example in EXAMPLES:
        result = lumbor.run_file(example, source_date_epoch=EPOCH)
        copy = pickle.loads(pickle.dumps(result))
        assert copy.to_json() == result.to_json()
        assert copy.summary() == result.summary()


def test_damaged_results_are_refused():
    """A result travels as bytes: bytes cut short, lengthened or from another
    build are refused with a message, never read past."""
    engine = lumbor._run.engine()
    for result in (lumbor.run("WALL\n1 x 0\n"), lumbor.run(CANTILEVER)):
        record = result._record
        assert engine.problems(record)  # whole, it reads
        step = max(1, len(record) // 2000)
        for cut in range(0, len(record), step):
            with pytest.raises(ValueError, match="no results|damaged or cut short"):
                engine.problems(record[:cut])
        with pytest.raises(ValueError, match="damaged or cut short"):
            engine.document(record + b"\0", result.files)
    with pytest.raises(ValueError, match="no results of lumbor"):
        engine.summary(b"XXXX" + record[4:])
    with pytest.raises(ValueError, match="another version of lumbor"):
        engine.summary(record[:4] + (99).to_bytes(4, "little") + record[8:])
    # A count far beyond the bytes left, under a checksum made for it: the
    # first problem count follows the header (16 bytes, the CRC-32 of what
    # follows it in the last four), the end and code (8) and the end text (8 +
    # its length).
    at = 16 + 8 + 8 + len(result.error or "")
    assert int.from_bytes(record[at:at + 8], "little") == len(result.problems)
    body = record[16:at] + (2**62).to_bytes(8, "little") + record[at + 8:]
    damaged = record[:12] + zlib.crc32(body).to_bytes(4, "little") + body
    with pytest.raises(ValueError, match="damaged or cut short$"):
        engine.problems(damaged)


@pytest.mark.parametrize("text", ["WALL\n1 x 0\n", CANTILEVER], ids=["input error", "cantilever"])
def test_a_damaged_record_does_not_load(text):
    """Any byte of a pickled Result's record changed: loading it raises
    ValueError rather than giving other stations, tie backs, outcome or titles."""
    result = lumbor.run(text, source_date_epoch=EPOCH)
    record = result._record
    state = result.__getstate__()
    assert pickle.loads(pickle.dumps(result)).to_json() == result.to_json()
    step = max(1, len(record) // 3000)
    for at in range(0, len(record), step):
        for flip in (0x01, 0x80, 0xFF):
            damaged = bytearray(record)
            damaged[at] ^= flip
            copy = lumbor.Result.__new__(lumbor.Result)
            with pytest.raises(ValueError):
                copy.__setstate__(dict(state, _record=bytes(damaged)))

"""The example study of a tied wall, on a small grid: variants made by name,
run on a local Dask cluster, tabulated and charted."""

import csv
import json
import os
import pathlib
import runpy
import subprocess
import types

import pytest

import lumbor
from lumbor import records

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "examples" / "study" / "tied_wall_study.py"

if not hasattr(lumbor, "batch"):
    pytest.skip("lumbor.batch is not built", allow_module_level=True)


def load_study():
    return types.SimpleNamespace(**runpy.run_path(str(SCRIPT)))


SMALL = ["--embedments", "10,20", "--prestresses", "0,40000", "--samples", "3"]


def test_study_on_a_local_cluster(tmp_path):
    study = load_study()
    out = tmp_path / "out"
    assert study.main(SMALL + ["--workers", "2", "--out", str(out)]) == 0

    with open(out / "variants.csv") as f:
        rows = list(csv.DictReader(f))
    assert len(rows) == 2 * 2 * 3
    assert {(float(r["embedment_ft"]), float(r["prestress_lb"])) for r in rows} == {
        (10.0, 0.0), (10.0, 40000.0), (20.0, 0.0), (20.0, 40000.0)}
    # The same three friction angles at every grid point, within the range drawn.
    angles = {r["phi_deg"] for r in rows}
    assert len(angles) == 3 and all(26.0 <= float(a) <= 38.0 for a in angles)
    assert (out / "max-moment-vs-embedment.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"

    # A variant with 20 ft of embedment stands; its largest moment is the one
    # the command line finds for the same input.
    row = next(r for r in rows if r["embedment_ft"] == "20.0" and r["prestress_lb"] == "40000.0")
    assert row["valid"] == "1"
    base = records.read(study.BASE)
    f = study.variant(base, 20.0, 40000.0, float(row["phi_deg"]))
    host = os.environ.get("LUMBOR_HOST") or str(ROOT / "build" / "host" / "lumbor")
    f.write(tmp_path / "one.dat")
    subprocess.run([host, str(tmp_path / "one.dat"), "--json", "--quiet"], check=True,
                   capture_output=True, timeout=60)
    problem = json.loads((tmp_path / "one.json").read_text())["problems"][0]
    largest = max(abs(s["moment"]) for s in problem["stations"]) / 12000.0
    assert float(row["max_moment_kipft_per_ft"]) == pytest.approx(largest, abs=1e-4)


def test_study_writes_its_variants_for_the_command_line(tmp_path):
    study = load_study()
    folder = tmp_path / "inputs"
    assert study.main(SMALL + ["--write-inputs", str(folder)]) == 0
    files = sorted(folder.glob("*.dat"))
    assert len(files) == 12
    for path in files:
        p = records.read(path).problem
        embedment = float(path.name.split("-e")[1].split("-")[0])
        prestress = float(path.name.split("-p")[1].split("-")[0]) * 1000.0
        # 6 in increments down to the excavation (20 ft) and the embedment.
        assert p.NINC == round((20.0 + embedment) * 2)
        assert p.HINC == 6.0 and p.wall_sections[0].XBOT == 20.0 + embedment
        assert p.tie_backs[0].PTB == prestress
        phis = {v.PHI for layer in p.soil_layers for v in (layer.top, layer.bottom)}
        assert len(phis) == 1


def test_embedment_off_the_station_grid_is_refused(capsys):
    study = load_study()
    with pytest.raises(SystemExit):
        study.main(["--embedments", "10.2", "--write-inputs", "unused"])
    assert "not a whole number of increments" in capsys.readouterr().err

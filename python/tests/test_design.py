"""lumbor.design returns the design section of the command's results document."""

import json
import math

import pytest

import lumbor
from conftest import ROOT, run_cli


def test_design_answers_as_the_command_gives_them(tmp_path):
    text = (ROOT / "examples" / "anchored-sheet-pile-layered.dat").read_text()
    answers = lumbor.design(text, target=1.3, yield_stress={1: 39000},
                            anchor_capacity={1: 60000})
    stage = answers.factor_of_safety.stages[0]
    assert stage.state == "found" and stage.factor > 1
    assert answers.factor_of_safety.governing_problem == 1
    assert answers.embedment.found and answers.embedment.factor >= 1.3
    assert answers.embedment.factor_one_increment_shorter < 1.3
    peak = answers.utilisation[0].stations[answers.utilisation[0].peak_station]
    assert math.isclose(peak.utilisation, abs(peak.moment) / (peak.section_modulus * 39000))
    assert answers.tie_backs[0].capacity == 60000

    wall = tmp_path / "wall.dat"
    wall.write_text(text)
    process = run_cli("design", wall, "--fos", "--embedment", "1.3", "--yield", "1=39000",
                      "--anchor-capacity", "1=60000", "--json")
    assert process.returncode == 0, process.stderr
    doc = json.loads((tmp_path / "wall.json").read_text())["design"]
    assert doc["factor_of_safety"]["stages"][0]["factor"] == stage.factor
    assert doc["embedment"]["wall_length"] == answers.embedment.wall_length


@pytest.mark.parametrize("kwargs, message", [
    ({"target": 0}, "not a factor"),
    ({"yield_stress": {0: 1.0}}, "no number from 1"),
    ({"anchor_capacity": {1: -5}}, "no positive number"),
])
def test_bad_requests_are_refused(kwargs, message):
    with pytest.raises(ValueError, match=message):
        lumbor.design("TITLE\n", **kwargs)

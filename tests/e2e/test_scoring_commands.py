"""The scoring and analysis commands over pipes, on a 9x9 game with a dead stone."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vantok_e2e  # noqa: E402
from vantok_e2e import run  # noqa: E402

# A black wall on the E column, a white wall on F, and a white stone at B8 inside black's area:
# black has 45 points to white's 36 once B8 is taken off; by stones alone 9 to 10.
SETTLED = ["boardsize 9", "komi 7.5"]
for row in range(1, 10):
    SETTLED += ["play b e%d" % row, "play w f%d" % row]
SETTLED += ["play w b8"]


def answers(lines):
    """Runs the lines in GTP mode and returns the answers, each without its closing empty line."""
    code, out, _ = run(["--gtp"], "".join(line + "\n" for line in lines).encode())
    assert code == 0
    assert out.endswith(b"\n\n"), out
    return out[:-2].split(b"\n\n")


class Scoring(unittest.TestCase):
    def test_dead_stone_is_listed_and_counted_for_black(self):
        got = answers(SETTLED + ["final_status_list dead", "final_score", "mc_score",
                                 "final_status_list seki"])
        self.assertEqual(got[len(SETTLED):], [b"= B8", b"= B+1.5", b"= W+8.5", b"= "])

    def test_alive_strings_one_per_line(self):
        got = answers(SETTLED + ["3 final_status_list alive"])[-1]
        self.assertTrue(got.startswith(b"=3 "), got)
        walls = got[3:].split(b"\n")
        self.assertEqual(len(walls), 2, got)
        for wall, column in zip(walls, (b"E", b"F")):
            self.assertEqual(sorted(wall.split()), sorted(column + b"%d" % r for r in range(1, 10)))

    def test_empty_board(self):
        self.assertEqual(answers(["mc_score", "final_score", "komi 0", "mc_score",
                                  "final_status_list dead"]),
                         [b"= W+7.5", b"= W+7.5", b"= ", b"= 0", b"= "])

    def test_win_rate_and_influence(self):
        code, out, err = run(["--gtp"], "\n".join(SETTLED + ["mc_winrate", "influence"]).encode() + b"\n")
        self.assertEqual(code, 0)
        got = out[:-2].split(b"\n\n")
        self.assertRegex(got[-2], rb"^= [01]\.\d{6}$")
        self.assertEqual(got[-1], b"= ")
        # The map: nine rows of nine marks, the walls in the middle.
        rows = [line for line in err.split(b"\n") if re.fullmatch(rb"([XxwbOo.] ){9}", line)]
        self.assertEqual(len(rows), 9, err)
        for row in rows:
            self.assertEqual(row[8:12], b"X O ", row)


if __name__ == "__main__":
    vantok_e2e.main()

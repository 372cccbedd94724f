import re
import unittest

from taluvar.demo import DemoSession
from taluvar.wire import Envelope

# A line of the client's command language for each verb the script uses.
POINTED = re.compile(r"^(move|click) (\d+) (\d+)$")
UNPOINTED = re.compile(r"^(type '[^'\\]+'|wait \d+)$")


class FakeClock:
    def __init__(self):
        self.now = 100.0

    def __call__(self):
        return self.now


def msg(kind, data, session=None):
    return Envelope(type=kind, id="evt_client", ts=0.0, data=data, session=session)


class DemoSessionTest(unittest.TestCase):
    def setUp(self):
        self.clock = FakeClock()
        self.demo = DemoSession("fake:demo", clock=self.clock)
        created = self.demo.handle(msg("session.create", {"client": "Noravel.app/0.2", "mode": "dry-run"}))
        self.assertEqual([e.type for e in created], ["session.created"])
        self.session = created[0].data["session"]

    def start_task(self, text="open the settings"):
        return self.demo.handle(msg("input.text.append", {"text": text}, self.session))

    def test_session_created_names_the_session_and_provider(self):
        demo = DemoSession("fake:demo")
        self.assertEqual(demo.handle(msg("input.text.append", {"text": "too early"})), [])
        reply = demo.handle(msg("session.create", {}))[0]
        self.assertRegex(reply.data["session"], r"^ses_[0-9a-f]{16}$")
        self.assertEqual(reply.session, reply.data["session"])
        self.assertEqual(reply.data["provider"], "fake:demo")

    def test_request_plays_the_script_in_order(self):
        out = self.start_task()
        self.assertEqual([e.type for e in out], ["task.updated", "computer.label.updated", "say",
                                                 "computer.label.updated", "ink.draw", "computer.commands"])
        self.assertTrue(all(e.session == self.session for e in out))
        self.assertEqual(out[0].data["state"], "active")
        self.assertEqual(out[0].data["title"], "open the settings")
        self.assertEqual(out[1].data, {"label": "Thinking"})
        self.assertEqual(out[3].data["label"], "Working")
        self.assertIsInstance(out[4].data["params"], dict)

    def test_a_long_request_is_the_whole_title(self):
        text = "Find the most obvious button on screen and say what it does. Dry run: do not change anything."
        self.assertGreater(len(text), 80)
        self.assertEqual(self.start_task("  %s\n" % text)[0].data["title"], text)

    def test_commands_are_dry_run_lines_inside_the_latest_frame(self):
        self.demo.handle(msg("media.frame.meta", {"seq": 3, "width": 1024, "height": 640, "display": 1,
                                                  "scale": 1}, self.session))
        self.demo.handle(msg("media.frame.meta", {"seq": 4, "width": 800, "height": 500, "display": 1,
                                                  "scale": 1}, self.session))
        batch = self.start_task()[-1].data
        self.assertEqual(batch["frame_seq"], 4)
        self.assertGreaterEqual(len(batch["cmds"]), 3)
        pointed = 0
        for cmd in batch["cmds"]:
            self.assertEqual(cmd["mode"], "dry-run")
            self.assertEqual(cmd["frame_seq"], 4)
            m = POINTED.match(cmd["line"])
            if m:
                pointed += 1
                self.assertLess(int(m.group(2)), 800)
                self.assertLess(int(m.group(3)), 500)
            else:
                self.assertRegex(cmd["line"], UNPOINTED)
        self.assertGreaterEqual(pointed, 2)
        self.assertEqual(len({c["cmd_id"] for c in batch["cmds"]}), len(batch["cmds"]))

    def test_each_result_gets_a_clock_report_then_the_task_is_done(self):
        cmds = self.start_task()[-1].data["cmds"]
        ids = [c["cmd_id"] for c in cmds]
        self.clock.now += 0.25
        first = self.demo.handle(msg("computer.command.results",
                                     {"results": [{"cmd_id": ids[0], "ok": True, "at": 1}]}, self.session))
        self.assertEqual([(e.type, e.data["cmd_id"]) for e in first], [("clock.report", ids[0])])
        self.assertEqual(first[0].data["net"], 250.0)
        # an unknown or repeated id changes nothing
        self.assertEqual(self.demo.handle(msg("computer.command.results", {"results": [
            {"cmd_id": "other", "ok": True, "at": 1}, {"cmd_id": ids[0], "ok": True, "at": 1}]}, self.session)), [])
        rest = self.demo.handle(msg("computer.command.results", {"results": [
            {"cmd_id": i, "ok": False, "at": 2, "error": "no_frame_mapping"} for i in ids[1:]]}, self.session))
        self.assertEqual([e.type for e in rest], ["clock.report"] * (len(ids) - 1) +
                         ["task.updated", "computer.label.updated"])
        self.assertEqual(rest[-2].data["state"], "done")
        self.assertFalse(self.demo.task_running)
        again = self.start_task("second")
        self.assertNotEqual(again[0].data["task_id"], rest[-2].data["task_id"])

    def test_each_clock_report_times_its_own_result_and_together_they_cover_the_batch(self):
        ids = [c["cmd_id"] for c in self.start_task()[-1].data["cmds"]]
        self.assertEqual(len(ids), 4)
        nets = []
        # Results one by one at 0.4 s, 0.25 s and 0.1 s apart, then the last two in one message.
        for gap, batch in ((0.4, ids[:1]), (0.25, ids[1:2]), (0.1, ids[2:])):
            self.clock.now += gap
            out = self.demo.handle(msg("computer.command.results", {"results": [
                {"cmd_id": i, "ok": True, "at": 1} for i in batch]}, self.session))
            nets += [e.data["net"] for e in out if e.type == "clock.report"]
        self.assertEqual(nets, [400.0, 250.0, 100.0, 0.0])
        self.assertAlmostEqual(sum(nets), 750.0, places=6)

    def test_task_ids_differ_between_sessions_and_brain_runs(self):
        seen = set()
        for _ in range(3):
            demo = DemoSession("fake:demo", clock=FakeClock())
            session = demo.handle(msg("session.create", {}))[0].data["session"]
            for text in ("first", "second"):
                out = demo.handle(msg("input.text.append", {"text": text}, session))
                task_id = out[0].data["task_id"]
                cmd_ids = [c["cmd_id"] for c in out[-1].data["cmds"]]
                self.assertNotIn(task_id, seen)
                self.assertTrue(seen.isdisjoint(cmd_ids))
                seen.update([task_id] + cmd_ids)
                demo.handle(msg("computer.command.results", {"results": [
                    {"cmd_id": i, "ok": True, "at": 1} for i in cmd_ids]}, session))
                self.assertFalse(demo.task_running)

    def test_nack_stops_the_task(self):
        task_id = self.start_task()[0].data["task_id"]
        out = self.demo.handle(msg("computer.input.nack", {"scope": "escape", "cmd_ids": [], "released": []},
                                   self.session))
        self.assertEqual(out[0].type, "task.updated")
        self.assertEqual((out[0].data["task_id"], out[0].data["state"]), (task_id, "stopped"))
        self.assertFalse(self.demo.task_running)
        self.assertEqual(self.demo.handle(msg("computer.command.results", {"results": []}, self.session)), [])
        self.assertEqual(self.demo.handle(msg("computer.input.nack", {}, self.session)), [])

    def test_malformed_payloads_are_ignored(self):
        self.assertEqual(self.demo.handle(msg("input.text.append", {"text": 3}, self.session)), [])
        self.assertEqual(self.demo.handle(msg("input.text.append", "text", self.session)), [])
        self.assertEqual(self.demo.handle(msg("client.state", {"held": []}, self.session)), [])
        self.demo.handle(msg("media.frame.meta", {"seq": -1, "width": 10, "height": 10}, self.session))
        self.demo.handle(msg("media.frame.meta", {"seq": 1, "width": 0, "height": 10}, self.session))
        self.assertNotIn("frame_seq", self.start_task()[-1].data)


if __name__ == "__main__":
    unittest.main()

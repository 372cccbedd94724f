import json
import struct
import unittest

from taluvar.wire import Envelope, MediaFrame, decode_envelope, decode_media, new_id


class EnvelopeTest(unittest.TestCase):
    def test_written_compact_with_sorted_keys_and_plain_slashes(self):
        env = Envelope(type="say", id="evt_1", ts=2.0, data={"text": "a/b", "b": 1, "a": {"z": 1, "y": 2}},
                       session="ses_1")
        self.assertEqual(
            env.encoded(),
            '{"data":{"a":{"y":2,"z":1},"b":1,"text":"a/b"},"id":"evt_1","session":"ses_1","ts":2,"type":"say"}')

    def test_no_session_key_without_a_session(self):
        self.assertNotIn("session", json.loads(Envelope(type="x", id="i", ts=0.5, data={}).encoded()))

    def test_non_finite_numbers_cannot_be_written(self):
        with self.assertRaises(ValueError):
            Envelope(type="x", id="i", ts=float("nan"), data={}).encoded()

    def test_decoding_requires_type_id_ts_and_data(self):
        good = {"type": "say", "id": "i", "ts": 12, "data": None}
        self.assertEqual(decode_envelope(json.dumps(good)), Envelope(type="say", id="i", ts=12.0, data=None))
        self.assertEqual(decode_envelope(json.dumps(dict(good, session=None))).session, None)
        self.assertEqual(decode_envelope(json.dumps(dict(good, session="s"))).session, "s")
        for broken in ({k: v for k, v in good.items() if k != key} for key in good):
            self.assertIsNone(decode_envelope(json.dumps(broken)), broken)
        for key, value in (("ts", "12"), ("ts", True), ("type", 3), ("id", None), ("session", 4)):
            self.assertIsNone(decode_envelope(json.dumps(dict(good, **{key: value}))), (key, value))
        self.assertIsNone(decode_envelope("not json"))
        self.assertIsNone(decode_envelope("[]"))

    def test_new_ids_are_fresh_and_shaped(self):
        a, b = new_id(), new_id()
        self.assertNotEqual(a, b)
        self.assertRegex(a, r"^evt_[0-9a-f]{20}$")


class MediaFrameTest(unittest.TestCase):
    def test_header_layout(self):
        frame = MediaFrame(kind=1, ts=1.5, seq=258, payload=b"")
        self.assertEqual(frame.encoded().hex(), "013ff800000000000000000102")

    def test_decode_rejects_short_and_unknown_kinds(self):
        self.assertIsNone(decode_media(bytes(12)))
        self.assertIsNone(decode_media(b"\x04" + bytes(12)))
        self.assertIsNone(decode_media(b"\x00" + bytes(12)))
        frame = decode_media(b"\x03" + struct.pack(">dI", -2.25, 7) + b"pcm")
        self.assertEqual(frame, MediaFrame(kind=3, ts=-2.25, seq=7, payload=b"pcm"))
        self.assertEqual(decode_media(b"\x02" + bytes(12)).payload, b"")


if __name__ == "__main__":
    unittest.main()

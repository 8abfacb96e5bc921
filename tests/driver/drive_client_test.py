"""The Python client of tools/drive against the real program: short forms, replies and
a clean end. Usage: drive_client_test.py PROGRAM CLIENT_DIR"""

import sys
import tempfile

sys.path.insert(0, sys.argv[2])
import drive  # noqa: E402


def main(program):
    assert drive.parse_short("tap 540 1200") == {"cmd": "tap", "x": 540, "y": 1200}
    assert drive.parse_short("tap StartBtn") == {"cmd": "tap", "name": "StartBtn"}
    assert drive.parse_short("drag 12 0") == {"cmd": "drag", "from": 12, "to": 0}
    assert drive.parse_short("until panel GamePanel 600") == {"cmd": "until", "panel": "GamePanel", "max_frames": 600}
    assert drive.parse_short('{"cmd":"state"}') == {"cmd": "state"}
    with tempfile.TemporaryDirectory() as data:
        session = drive.Session.spawn(program, ["--data-dir", data])
        assert session.send(drive.parse_short("step 4"))["frame"] == 4
        reply = session.send("not json")
        assert reply["ok"] is False and reply["error"], reply
        assert session.send(drive.parse_short("find FirstLayer"))["path"] == "Game/UIRoot/FirstLayer"
        assert session.send(drive.parse_short("quit"))["ok"] is True
        assert session.close() == 0
    print("drive client: ok")


if __name__ == "__main__":
    main(sys.argv[1])

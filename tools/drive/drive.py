#!/usr/bin/env python3
"""Client of the game's automation driver (standard library only).

Start a headless game and talk to it over its pipes:

    tools/drive/drive.py --game build/debug/src/app/dragons -- --data-dir /tmp/d
    tools/drive/drive.py --game build/debug/src/app/dragons -c 'step 600' -c state

or connect to a running game that listens with --drive-port:

    tools/drive/drive.py --port 7777 --token-file /tmp/d/drive.token

(or with the token in DRAGONS_DRIVE_TOKEN; --token shows it in the process list).

Commands are JSON objects ({"cmd":"tap","name":"StartBtn"}) or the short forms
below; without -c they are read one per line from standard input. Each reply is
printed as one JSON line.

    state | texts | quit | step [N] | find NAME | find-path A/B/C
    tap NAME | tap X Y | drag FROM TO | pointer down|move|up X Y
    until panel NAME [MAX_FRAMES] | until state NAME [MAX_FRAMES]
    screenshot FILE | record FILE | stop | keep FILE

Replays and command lines, both ways:

    tools/drive/drive.py --to-commands session.replay > session.commands
    tools/drive/drive.py --game build/debug/src/app/dragons --record again.replay < session.commands

--to-commands turns a replay's pointer events into "step" and "pointer" lines (and
says on standard error which game arguments and save the replay starts from);
--record plays command lines into a new replay with the game's own recorder.
"""

import argparse
import json
import os
import socket
import subprocess
import sys


class DriveError(RuntimeError):
    pass


class Session:
    """One driver session: send a command, get its reply (a dict)."""

    def __init__(self, reader, writer, closer):
        self._reader = reader
        self._writer = writer
        self._closer = closer

    @classmethod
    def spawn(cls, game, args=(), stderr=None):
        """Starts `game --headless --drive ARGS` and speaks to it over its pipes."""
        proc = subprocess.Popen(
            [game, "--headless", "--drive", *args],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=stderr if stderr is not None else subprocess.DEVNULL,
            text=True,
            encoding="utf-8",
        )

        def close():
            if proc.stdin and not proc.stdin.closed:
                proc.stdin.close()
            return proc.wait(timeout=60)

        session = cls(proc.stdout.readline, lambda line: (proc.stdin.write(line), proc.stdin.flush()), close)
        session.process = proc
        return session

    @classmethod
    def connect(cls, port, token, host="127.0.0.1", timeout=30):
        """Connects to a game listening with --drive-port and signs in with the token."""
        sock = socket.create_connection((host, port), timeout=timeout)
        stream = sock.makefile("rw", encoding="utf-8", newline="\n")

        def write(line):
            stream.write(line)
            stream.flush()

        def close():
            stream.close()
            sock.close()
            return 0

        session = cls(stream.readline, write, close)
        reply = session.send({"token": token})
        if not reply.get("ok"):
            raise DriveError("the game refused the token")
        return session

    def send(self, command):
        """Sends one command (a dict or a JSON text) and returns its reply."""
        line = command if isinstance(command, str) else json.dumps(command)
        self._writer(line.strip() + "\n")
        reply = self._reader()
        if not reply:
            raise DriveError("the game closed the session")
        return json.loads(reply)

    def close(self):
        return self._closer()


def parse_short(text):
    """A command from its short form, or the JSON text itself."""
    text = text.strip()
    if text.startswith("{"):
        return json.loads(text)
    words = text.split()
    if not words:
        return None
    cmd, rest = words[0], words[1:]

    def num(word):
        return float(word) if "." in word else int(word)

    if cmd in ("state", "texts", "quit"):
        return {"cmd": cmd}
    if cmd == "step":
        return {"cmd": "step", "frames": int(rest[0]) if rest else 1}
    if cmd == "find":
        return {"cmd": "find", "name": " ".join(rest)}
    if cmd == "find-path":
        return {"cmd": "find", "path": " ".join(rest)}
    if cmd == "tap":
        if len(rest) == 2 and all(w.replace(".", "", 1).isdigit() for w in rest):
            return {"cmd": "tap", "x": num(rest[0]), "y": num(rest[1])}
        return {"cmd": "tap", "name": " ".join(rest)}
    if cmd == "drag" and len(rest) == 2:
        return {"cmd": "drag", "from": int(rest[0]), "to": int(rest[1])}
    if cmd == "pointer" and len(rest) == 3:
        return {"cmd": "pointer", "action": rest[0], "x": num(rest[1]), "y": num(rest[2])}
    if cmd == "until" and len(rest) >= 2:
        key = {"panel": "panel", "state": "gameState"}.get(rest[0])
        if key:
            command = {"cmd": "until", key: rest[1]}
            if len(rest) > 2:
                command["max_frames"] = int(rest[2])
            return command
    if cmd in ("screenshot", "record", "keep") and rest:
        return {"cmd": cmd, "file": " ".join(rest)}
    if cmd == "stop":
        return {"cmd": "stop"}
    raise ValueError("cannot read the command: " + text)


def replay_to_commands(path, save_out=None):
    """The driver command lines that repeat a replay's pointer input, and notes.

    The driver spends one frame per pointer command, so events that share a frame
    (other than a move and a press at one point, which "pointer down" makes together)
    land a frame later; pause and focus have no command and are left out. The notes
    say so, and which arguments and save the game needs to start as the replay did.
    """
    with open(path, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line.strip()]
    if not lines:
        raise ValueError(path + ": empty")
    header = json.loads(lines[0])
    if not isinstance(header, dict) or header.get("replay") != 1:
        raise ValueError(path + ": not a replay file")
    options = header.get("options", {})
    height = float(options.get("screen", "1080x2340").split("x")[1])
    events, frames = [], 0
    for line in lines[1:]:
        item = json.loads(line)
        frame, kind = item[0], item[1]
        if kind == "end":
            frames = frame
            break
        frames = max(frames, frame)
        if kind in ("down", "move", "up", "pause", "focus"):
            events.append(item)
    events.sort(key=lambda e: e[0])
    commands, notes, now, late, left_out = [], [], 0, 0, 0
    i = 0
    while i < len(events):
        item = events[i]
        frame, kind = item[0], item[1]
        if kind in ("pause", "focus"):
            left_out += 1
            i += 1
            continue
        nxt = events[i + 1] if i + 1 < len(events) else None
        if kind == "move" and nxt and nxt[0] == frame and nxt[1] == "down" and nxt[2:4] == item[2:4]:
            item, kind = nxt, "down"
            i += 1
        if frame - 1 > now:
            commands.append({"cmd": "step", "frames": frame - 1 - now})
            now = frame - 1
        elif frame - 1 < now:
            late += 1
        commands.append({"cmd": "pointer", "action": kind, "x": item[2], "y": round(height - item[3], 4)})
        now += 1
        i += 1
    if frames > now:
        commands.append({"cmd": "step", "frames": frames - now})
    args = ["--seed", str(header.get("seed", 0))]
    for name, value in options.items():
        if name in ("screen", "ads", "compliance", "account"):
            args += ["--" + name, value]
        elif name == "fps" and value == "1":
            args.append("--fps")
    notes.append("game arguments: " + " ".join(args))
    if header.get("save") is None:
        notes.append("save: none (a first launch)")
    elif save_out:
        import base64
        with open(save_out, "wb") as f:
            f.write(base64.b64decode(header["save"]))
        notes.append("save: written to " + save_out + " (put it at DATA_DIR/data/dragons.korvel)")
    else:
        notes.append("save: recorded (--save-out FILE writes it)")
    if header.get("startFrame", 0):
        notes.append(f"a window from frame {header['startFrame']}: its frames count from there")
    if late:
        notes.append(f"{late} events shared a frame with another and land a frame later")
    if left_out:
        notes.append(f"{left_out} pause and focus events have no command and are left out")
    return commands, notes


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", help="the dragons program to start headless with --drive")
    parser.add_argument("--port", type=int, help="connect to a game started with --drive-port")
    parser.add_argument("--token", help="the session token (seen in the process list: prefer the others)")
    parser.add_argument("--token-file", help="the file holding the token (DATA_DIR/drive.token)")
    parser.add_argument("-c", "--command", action="append", default=[], help="a command to send (repeatable)")
    parser.add_argument("--to-commands", metavar="REPLAY", help="print a replay as driver command lines")
    parser.add_argument("--save-out", metavar="FILE", help="with --to-commands: write the replay's save file")
    parser.add_argument("--record", metavar="REPLAY", help="with --game: record the session into a replay")
    parser.add_argument("game_args", nargs="*", help="arguments for the game after --")
    args = parser.parse_args(argv)

    if args.to_commands:
        try:
            commands, notes = replay_to_commands(args.to_commands, args.save_out)
        except (OSError, ValueError, IndexError, TypeError, json.JSONDecodeError) as e:
            print("drive: " + str(e), file=sys.stderr)
            return 2
        for command in commands:
            print(json.dumps(command), flush=True)
        for note in notes:
            print("drive: " + note, file=sys.stderr)
        return 0
    if args.record:
        if not args.game:
            parser.error("--record needs --game")
        args.game_args = ["--record", args.record, *args.game_args]

    if args.port is not None:
        token = args.token
        if token is not None:
            print("drive: warning: --token shows the token in the process list; use --token-file or "
                  "DRAGONS_DRIVE_TOKEN", file=sys.stderr)
        if token is None and args.token_file:
            with open(args.token_file, encoding="utf-8") as f:
                token = f.readline().strip()
        if token is None:
            token = os.environ.get("DRAGONS_DRIVE_TOKEN")
        if token is None:
            parser.error("--port needs --token-file, DRAGONS_DRIVE_TOKEN or --token")
        session = Session.connect(args.port, token)
    elif args.game:
        session = Session.spawn(args.game, args.game_args, stderr=sys.stderr)
    else:
        parser.error("give --game to start one, or --port to connect")

    lines = args.command if args.command else sys.stdin
    status = 0
    try:
        for line in lines:
            try:
                command = parse_short(line)
            except (ValueError, json.JSONDecodeError) as e:
                print(json.dumps({"ok": False, "error": str(e)}), flush=True)
                status = 1
                continue
            if command is None:
                continue
            reply = session.send(command)
            print(json.dumps(reply, ensure_ascii=False), flush=True)
            if not reply.get("ok"):
                status = 1
            if command.get("cmd") == "quit":
                break
    except DriveError as e:
        print("drive: " + str(e), file=sys.stderr)
        status = 1
    finally:
        session.close()
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

"""ViretaVirtualCamera.exe under Wine: exit codes and exact lines of every command."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import uuid

from stuck_publisher import StuckPublisher

BIN_DIR = os.environ["VIRETA_BIN_DIR"]
SIM_BIN_DIR = os.environ["VIRETA_SIM_BIN_DIR"]
BUILD_DIR = os.environ["VIRETA_BUILD_DIR"]
WINE_RUN = os.environ["VIRETA_WINE_RUN"]
TOOL = os.path.join(BIN_DIR, "ViretaVirtualCamera.exe")
CONSOLE = os.path.join(BUILD_DIR, "test-bin", "vireta_e2e_console.exe")

USAGE = "Usage: ViretaVirtualCamera.exe <install|start|stop|remove|probe|list|capture|capture1080|snapshot|publish>\n"
HINT = "Run from an elevated PowerShell and verify Windows camera privacy access is enabled.\n"
CREATE_CALL = ("MFCreateVirtualCamera type=0 lifetime=1 access=1 friendlyName=Vireta Virtual Camera "
               "sourceId={A42D576C-2AD1-4D63-94B0-31E96BDCA54F} categories=null categoryCount=0 -> 0x00000000")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def text(data):
    return data.decode("utf-8", "replace").replace("\r\n", "\n")


def program_text(data):
    """A program's own output: without the notes that Wine's client library may add when a
    process exits while the machine is busy (a race in Wine, not the program's text)."""
    return re.sub(r"wine client error:[^\n]*(\n|$)", "", text(data))


def publisher_luma(bar):
    """The publisher's luma plane with its bar at column `bar`."""
    band = bytes([200]) * (1280 * 24)
    row = bytes(224 if (x - bar) % 1280 < 140 else 48 + x * 120 // 1280 for x in range(1280))
    return band + row * 672 + band


def read_y4m(path):
    """The frames of a 4:2:0 planar YUV4MPEG2 file as (Y, U, V) planes."""
    with open(path, "rb") as file:
        data = file.read()
    header, _, rest = data.partition(b"\n")
    fields = header.split(b" ")
    assert fields[0] == b"YUV4MPEG2", header
    width = int(next(f[1:] for f in fields if f.startswith(b"W")))
    height = int(next(f[1:] for f in fields if f.startswith(b"H")))
    luma, chroma = width * height, width * height // 4
    frames = []
    while rest:
        frame_header, _, rest = rest.partition(b"\n")
        assert frame_header.startswith(b"FRAME"), frame_header[:16]
        frames.append((rest[:luma], rest[luma:luma + chroma], rest[luma + chroma:luma + 2 * chroma]))
        rest = rest[luma + 2 * chroma:]
    return width, height, frames


class Result:
    def __init__(self, completed):
        self.code = completed.returncode
        self.out = program_text(completed.stdout)
        self.err = program_text(completed.stderr)

    def __repr__(self):
        return f"exit {self.code}, stdout {self.out!r}, stderr {self.err!r}"


class ToolTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vireta-tool-e2e-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.log = os.path.join(self.folder, "camera-calls.txt")
        # Each test its own camera state, so that parallel runs and the demo do not meet.
        self.env = dict(os.environ,
                        VIRETA_SIM_VIRTUAL_CAMERA_KEY=f"Software\\Vireta\\E2E\\{uuid.uuid4()}",
                        VIRETA_SIM_VIRTUAL_CAMERA_LOG=windows_path(self.log))

    def in_product_folders(self, command, program_data):
        """`command` run by cmd with ProgramData and the temporary folder set for it alone."""
        temp = windows_path(self.folder)
        return [WINE_RUN, "cmd", "/c",
                f"set ProgramData={windows_path(program_data)}&& set TEMP={temp}&& set TMP={temp}&& {command}"]

    def run_tool(self, *args, fail=None, wine_run=WINE_RUN, env=None):
        environment = dict(env or self.env)
        if fail:
            environment["VIRETA_SIM_MFSENSORGROUP_FAIL"] = fail
        completed = subprocess.run([wine_run, TOOL, *args], capture_output=True, env=environment, timeout=120)
        return Result(completed)

    def camera_calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="ascii") as file:
            calls = file.read().splitlines()
        os.remove(self.log)
        return calls

    def assertRun(self, result, code, out="", err=""):
        self.assertEqual((code, out, err), (result.code, result.out, result.err))

    def test_usage_for_anything_but_one_word(self):
        for args in ([], ["install", "start"], ["probe", "list", "capture"]):
            with self.subTest(args=args):
                self.assertRun(self.run_tool(*args), 2, out=USAGE)
                self.assertEqual([], self.camera_calls())

    def test_install_start_stop_remove(self):
        steps = [
            ("install", "Vireta Virtual Camera: install completed.\n", "Start callback=null -> 0x00000000"),
            ("start", "Vireta Virtual Camera: start completed.\n", "Start callback=null -> 0x00000000"),
            ("stop", "Vireta Virtual Camera: stop completed.\n", "Stop -> 0x00000000"),
            ("stop", "Vireta Virtual Camera: already inactive.\n", "Stop -> 0xC00D36B2"),
            ("remove", "Vireta Virtual Camera: remove completed.\n", "Remove -> 0x00000000"),
            ("remove", "Vireta Virtual Camera: already inactive.\n", "Remove -> 0xC00D36B2"),
        ]
        for word, line, call in steps:
            with self.subTest(word=word, line=line):
                self.assertRun(self.run_tool(word), 0, out=line)
                self.assertEqual([CREATE_CALL, call, "Shutdown -> 0x00000000", "Release"], self.camera_calls())

    def test_remove_of_a_started_camera_and_stop_after_remove(self):
        self.assertRun(self.run_tool("install"), 0, out="Vireta Virtual Camera: install completed.\n")
        self.assertRun(self.run_tool("remove"), 0, out="Vireta Virtual Camera: remove completed.\n")
        self.assertRun(self.run_tool("stop"), 0, out="Vireta Virtual Camera: already inactive.\n")

    def test_failures_of_the_camera_operations(self):
        cases = [
            ("start", "IMFVirtualCamera::Start=0x80070005", "start failed (HRESULT 0x80070005).\n" + HINT),
            ("install", "IMFVirtualCamera::Start=0x80070005", "install failed (HRESULT 0x80070005).\n" + HINT),
            ("install", "IMFVirtualCamera::Start=0xC00D36B2", "install failed (HRESULT 0xC00D36B2).\n"),
            ("stop", "IMFVirtualCamera::Stop=0x80004005", "stop failed (HRESULT 0x80004005).\n"),
            ("remove", "IMFVirtualCamera::Remove=0x80070005", "remove failed (HRESULT 0x80070005).\n" + HINT),
        ]
        for word, fail, err in cases:
            with self.subTest(word=word, fail=fail):
                self.assertRun(self.run_tool(word, fail=fail), 1, err=err)
                calls = self.camera_calls()
                self.assertEqual(CREATE_CALL, calls[0])
                self.assertNotIn("Shutdown -> 0x00000000", calls)  # no shut-down after a failure
                self.assertEqual("Release", calls[-1])

    def test_shutdown_result_does_not_change_the_outcome(self):
        self.assertRun(self.run_tool("install", fail="IMFVirtualCamera::Shutdown=0x80004005"), 0,
                       out="Vireta Virtual Camera: install completed.\n")

    def test_words_that_are_no_command(self):
        for word in ("Install", "", "stop ", "PROBE", "uninstall", "x\u2122y"):
            with self.subTest(word=word):
                self.assertRun(self.run_tool(word), 2, err=f"Unknown command: {word}\n")
                self.assertEqual([CREATE_CALL, "Release"], self.camera_calls())
                self.assertRun(self.run_tool(word, fail="MFCreateVirtualCamera=0x80004005"), 1,
                               err="MFCreateVirtualCamera failed (HRESULT 0x80004005).\n")
                self.assertEqual([CREATE_CALL.replace("0x00000000", "0x80004005")], self.camera_calls())

    def test_any_character_reaches_a_console(self):
        # Standard error into a console of the helper's making, standard output to nothing.
        env = dict(self.env, VIRETA_CONSOLE_COMMAND='ViretaVirtualCamera.exe "x\u2122y"')
        completed = subprocess.run([WINE_RUN, CONSOLE, "err"], capture_output=True, env=env, timeout=120)
        self.assertEqual((2, "Unknown command: x\u2122y\n"), (completed.returncode, program_text(completed.stdout)))

    def test_probe_with_the_class_registered(self):
        self.assertRun(self.run_tool("probe"), 0,
                       out="COM activation: OK\nMedia source activation: OK\nRequired interfaces: OK; streams: 1\n")

    def test_probe_without_the_class_registered(self):
        # A copy of the tree's prefix without the class, so that parallel tests keep theirs.
        prefix = os.path.join(self.folder, "prefix")
        source = os.path.join(BUILD_DIR, "wine-prefix")
        os.mkdir(prefix)
        for name in os.listdir(source):
            if name == "drive_c":
                subprocess.run(["cp", "-al", os.path.join(source, name), prefix], check=True)
            elif name != "wineserver":
                subprocess.run(["cp", "-a", os.path.join(source, name), prefix], check=True)
        wine_env = dict(self.env, WINEPREFIX=prefix, WINEDEBUG="-all", WINEARCH="win64",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                        WINEPATH=f"{windows_path(SIM_BIN_DIR)};{windows_path(BIN_DIR)}")
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=wine_env)
        subprocess.run(["wine", "reg", "delete", "HKLM\\Software\\Classes\\CLSID\\{A42D576C-2AD1-4D63-94B0-31E96BDCA54F}",
                        "/f"], env=wine_env, capture_output=True, check=True, timeout=120)
        completed = subprocess.run(["wine", TOOL, "probe"], capture_output=True, env=wine_env, timeout=120)
        result = Result(completed)
        self.assertRun(result, 1, err="CoCreateInstance(IMFActivate) failed (HRESULT 0x80040154).\n")

    def test_list(self):
        self.assertRun(self.run_tool("list"), 0, out="Video capture devices: 0\n")

    def test_capture_commands_find_no_camera(self):
        for word, label in (("capture", "capture test"), ("capture1080", "1080p capture test"),
                            ("snapshot", "snapshot test")):
            with self.subTest(word=word):
                self.assertRun(self.run_tool(word), 1,
                               err=f"Vireta Virtual Camera was not enumerated.\n{label} failed (HRESULT 0xC00D36D5).\n")

    def test_publish_feeds_the_camera(self):
        program_data = os.path.join(self.folder, "ProgramData")
        os.mkdir(program_data)
        frame_buffer = os.path.join(program_data, "Vireta", "frame-buffer.bin")
        publisher = subprocess.Popen(self.in_product_folders("ViretaVirtualCamera.exe publish", program_data),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        self.addCleanup(lambda: publisher.poll() is not None or publisher.kill())
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if os.path.exists(frame_buffer) and os.path.getsize(frame_buffer) == 6220864:
                with open(frame_buffer, "rb") as file:
                    if struct.unpack_from("<Q", file.read(64), 40)[0] != 0:
                        break
            time.sleep(0.1)
        else:
            self.fail("the publisher published nothing")

        video = os.path.join(self.folder, "camera.y4m")
        camera = subprocess.run(
            self.in_product_folders(f"FrameServerSim.exe --frames 30 --y4m {windows_path(video)}", program_data),
            capture_output=True, env=self.env, timeout=120)
        self.assertEqual(0, camera.returncode, text(camera.stdout) + text(camera.stderr))
        out, err = publisher.communicate(timeout=120)
        self.assertRun(Result(subprocess.CompletedProcess([], publisher.returncode, out, err)), 0,
                       out="Publishing shared NV12 frames for 10 seconds...\nShared frame publishing completed.\n")

        width, height, frames = read_y4m(video)
        self.assertEqual((1280, 720, 30), (width, height, len(frames)))
        # Publisher frame k has its bar at column 12 k mod 1280, a different column for each k.
        frame_of_bar = {(12 * k) % 1280: k for k in range(300)}
        published = []
        for index, (y, u, v) in enumerate(frames):
            # The bar's first column: a bar column whose left neighbour (wrapping) is not.
            row = y[1280 * 100:1280 * 101]
            bar = next(x for x in range(1280) if row[x] == 224 and row[x - 1] != 224)
            self.assertIn(bar, frame_of_bar, f"frame {index}")
            self.assertTrue(y == publisher_luma(bar), f"frame {index}: not the publisher's picture")
            self.assertEqual((bytes([90]) * len(u), bytes([220]) * len(v)), (u, v), f"frame {index}")
            published.append(frame_of_bar[bar])
        # The camera saw the publisher's frames in order while the bar moved.
        self.assertEqual(sorted(published), published)
        self.assertGreater(len(set(published)), 10, published)

    def test_publish_without_a_creatable_folder(self):
        blocker = os.path.join(self.folder, "not-a-folder")
        with open(blocker, "w"):
            pass
        completed = subprocess.run(self.in_product_folders("ViretaVirtualCamera.exe publish", blocker),
                                   capture_output=True, env=self.env, timeout=120)
        result = Result(completed)
        self.assertEqual((1, ""), (result.code, result.out), result)
        self.assertRegex(result.err, r"^shared frame publisher failed \(HRESULT 0x8007[0-9A-F]{4}\)\.\n$")

    def test_publish_while_another_writer_is_stuck_in_its_turn(self):
        program_data = os.path.join(self.folder, "ProgramData")
        os.mkdir(program_data)
        with StuckPublisher(program_data):
            # Without a bound on the wait, this run never ends.
            result = Result(subprocess.run(self.in_product_folders("ViretaVirtualCamera.exe publish", program_data),
                                           capture_output=True, env=self.env, timeout=60))
            with open(os.path.join(program_data, "Vireta", "frame-buffer.bin"), "rb") as file:
                sequence = struct.unpack_from("<Q", file.read(64), 24)[0]
        self.assertRun(result, 1, err="shared frame publisher failed (HRESULT 0x800705B4).\n")
        self.assertEqual(1, sequence)  # the stuck writer's, untouched

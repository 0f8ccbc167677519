"""FrameServerSim pulls samples from ViretaMediaSource.dll under Wine through COM."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ["VIRETA_BUILD_DIR"]
WINE_RUN = os.environ["VIRETA_WINE_RUN"]
PUBLISHER = os.path.join(BUILD, "test-bin", "vireta_e2e_publish_frame.exe")
BARS = (0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xE0, 0x48)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def published_picture():
    """The helper's 1280x720 picture: byte (row, column) = (row + 3 * column) mod 256."""
    return b"".join(bytes((row + 3 * column) & 0xFF for column in range(1280)) for row in range(1080))


def scaled(nv12, width, height, to_width, to_height):
    """Nearest neighbour as the reader defines it: luma by byte, chroma by U/V pair."""
    out = bytearray()
    columns = [x * width // to_width for x in range(to_width)]
    for j in range(to_height):
        row = nv12[(j * height // to_height) * width:][:width]
        out += bytes(row[c] for c in columns)
    pairs = [(x * width // to_width) & ~1 for x in range(0, to_width, 2)]
    chroma = nv12[width * height:]
    for k in range(to_height // 2):
        row = chroma[(k * (height // 2) // (to_height // 2)) * width:][:width]
        for q in pairs:
            out += row[q:q + 2]
    return bytes(out)


def read_y4m(path):
    """The header's size and every frame converted back to NV12."""
    with open(path, "rb") as f:
        data = f.read()
    header, _, rest = data.partition(b"\n")
    fields = {f[:1]: f[1:] for f in header.split()[1:]}
    width, height = int(fields[b"W"]), int(fields[b"H"])
    luma, quarter = width * height, width * height // 4
    frames = []
    while rest:
        marker, _, rest = rest.partition(b"\n")
        assert marker == b"FRAME", marker
        planar, rest = rest[:luma + 2 * quarter], rest[luma + 2 * quarter:]
        chroma = bytearray(2 * quarter)
        chroma[0::2] = planar[luma:luma + quarter]
        chroma[1::2] = planar[luma + quarter:]
        frames.append(planar[:luma] + bytes(chroma))
    return width, height, frames


def is_test_pattern(nv12, width, height, index):
    """Frame `index` of the generator: the bars on a row clear of the drawings, neutral chroma."""
    row = 300 * height // 720
    bars = bytes(BARS[((x + index * 4) % width) * 8 // width] for x in range(width))
    return nv12[row * width:(row + 1) * width] == bars and nv12[width * height:] == b"\x80" * (width * height // 2)


class FrameServerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vireta-e2e-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.program_data = windows_path(os.path.join(self.folder, "ProgramData"))
        os.makedirs(os.path.join(self.folder, "ProgramData"))

    def wine(self, command, **kwargs):
        """Runs one program under Wine with this test's ProgramData folder."""
        line = "set ProgramData=%s&& %s" % (self.program_data, command)
        return [WINE_RUN, "cmd", "/c", line]

    def pull(self, *options):
        video = os.path.join(self.folder, "samples.y4m")
        if os.path.exists(video):
            os.remove(video)
        args = " ".join(options + ("--y4m", windows_path(video)))
        result = subprocess.run(self.wine("FrameServerSim.exe " + args), capture_output=True, timeout=120)
        self.assertEqual(0, result.returncode, result.stderr.decode(errors="replace"))
        width, height, frames = read_y4m(video)
        return result.stdout.decode(), width, height, frames

    def start_publisher(self):
        """Publishes the picture every 50 ms until the returned stop function is called."""
        stop_file = os.path.join(self.folder, "stop")
        publisher = subprocess.Popen(
            self.wine("%s --until %s" % (windows_path(PUBLISHER), windows_path(stop_file))),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(b"published", publisher.stdout.readline().strip())

        def stop():
            open(stop_file, "w").close()
            self.assertEqual(0, publisher.wait(timeout=60))
            publisher.stdout.close()
            publisher.stderr.close()
        return stop

    def test_test_pattern_when_nothing_publishes(self):
        for size, width, height in (("1280x720", 1280, 720), ("1920x1080", 1920, 1080)):
            with self.subTest(size=size):
                out, w, h, frames = self.pull("--frames 30", "--size " + size)
                self.assertEqual(
                    "Media type: %dx%d NV12\r\nSamples received: 30\r\n"
                    "Samples differing from the one before: 29\r\n" % (width, height), out)
                self.assertEqual((width, height, 30), (w, h, len(frames)))
                for index, frame in enumerate(frames):
                    self.assertTrue(is_test_pattern(frame, width, height, index), "sample %d" % index)

    def test_last_sample_as_grey_bmp(self):
        bmp = os.path.join(self.folder, "last.bmp")
        self.pull("--frames 2", "--size 1280x720", "--bmp " + windows_path(bmp))
        with open(bmp, "rb") as f:
            data = f.read()
        self.assertEqual(b"BM", data[:2])
        self.assertEqual(54 + 1280 * 720 * 3, len(data))

    def test_failing_step_is_reported_with_its_hresult(self):
        missing = windows_path(os.path.join(self.folder, "no-such-folder", "samples.y4m"))
        result = subprocess.run(self.wine("FrameServerSim.exe --frames 2 --y4m " + missing),
                                capture_output=True, timeout=60)
        self.assertEqual(1, result.returncode)
        self.assertEqual(b"Creating the video file failed (HRESULT 0x80070003)\r\n", result.stderr)
        self.assertEqual(b"", result.stdout)

    def test_published_picture_arrives_as_is_and_scaled(self):
        picture = published_picture()
        stop = self.start_publisher()
        try:
            small = self.pull("--frames 30", "--size 1280x720")
            large = self.pull("--frames 30", "--size 1920x1080")
        finally:
            stop()
        out, width, height, frames = small
        self.assertIn("Samples received: 30\r\nSamples differing from the one before: 0\r\n", out)
        self.assertEqual((1280, 720, 30), (width, height, len(frames)))
        for index, frame in enumerate(frames):
            self.assertTrue(frame == picture, "sample %d differs from the published picture" % index)
        out, width, height, frames = large
        self.assertIn("Samples received: 30\r\nSamples differing from the one before: 0\r\n", out)
        expected = scaled(picture, 1280, 720, 1920, 1080)
        self.assertEqual((1920, 1080, 30), (width, height, len(frames)))
        for index, frame in enumerate(frames):
            self.assertTrue(frame == expected, "sample %d is not the scaled picture" % index)

    def test_picture_older_than_2000_ms_gives_the_test_pattern(self):
        picture = published_picture()
        result = subprocess.run(self.wine(windows_path(PUBLISHER)), capture_output=True, timeout=60)
        self.assertEqual(0, result.returncode, result.stderr)
        published_at = time.monotonic()
        # About 3.3 s of samples: the picture first, the test pattern once its stamp is stale.
        _, width, height, frames = self.pull("--frames 100", "--size 1280x720")
        elapsed = time.monotonic() - published_at
        self.assertGreater(elapsed, 2.5)
        kinds = ["picture" if frame == picture else
                 "pattern" if is_test_pattern(frame, 1280, 720, index) else "other"
                 for index, frame in enumerate(frames)]
        self.assertNotIn("other", kinds)
        switch = kinds.index("pattern")
        self.assertGreater(switch, 0, "the fresh picture never arrived")
        self.assertEqual(["pattern"] * (100 - switch), kinds[switch:], "the picture came back after going stale")


if __name__ == "__main__":
    unittest.main()

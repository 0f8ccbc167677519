"""ViretaReceiver's snapshots and recordings under Wine with the WebView2 stand-in playing the
page: a JPEG of the last picture in the user's Pictures\\Vireta folder, and the failure that
Wine's Media Foundation (no MP4 sink) gives a recording."""
import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

from receiver_run import WINE_RUN, ReceiverRun, windows_path

USER_SHELL_FOLDERS = r'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
# Where the shell writes the resolved paths; put back too, so no test folder stays behind in it.
SHELL_FOLDERS = r'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
CAPTURE_NAME = re.compile(r'^Vireta-\d{8}-\d{6}-\d{3}\.(jpg|mp4)$')


class ShellFolders:
    """Points the prefix's Pictures and Videos values at fresh folders, so that captures land
    there rather than in the profile (whose folders Wine links to the Linux home), and puts the
    old values back after."""

    NAMES = ('My Pictures', 'My Videos')

    def __init__(self, root):
        self.folders = {name: os.path.join(root, name.split()[1].lower()) for name in self.NAMES}
        self.old = {}

    def reg(self, *args):
        return subprocess.run([WINE_RUN, 'reg'] + list(args), capture_output=True, timeout=60)

    def __enter__(self):
        for key in (USER_SHELL_FOLDERS, SHELL_FOLDERS):
            for name in self.NAMES:
                out = self.reg('query', key, '/v', name).stdout.decode(errors='replace')
                match = re.search(r'^\s*' + re.escape(name) + r'\s+(REG_\w+)\s+(.*?)\s*$', out, re.M)
                self.old[key, name] = match.groups() if match else None
        for name, folder in self.folders.items():
            self.reg('add', USER_SHELL_FOLDERS, '/v', name, '/t', 'REG_EXPAND_SZ', '/d', windows_path(folder), '/f')
        return self

    def __exit__(self, *exc):
        for (key, name), old in self.old.items():
            if old is None:
                self.reg('delete', key, '/v', name, '/f')
            else:
                self.reg('add', key, '/v', name, '/t', old[0], '/d', old[1], '/f')
        return False


def jpeg_size(data):
    """(width, height) from the first start-of-frame marker, or None."""
    if data[:2] != b'\xff\xd8':
        return None
    at = 2
    while at + 4 <= len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        length = struct.unpack('>H', data[at + 2:at + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack('>HH', data[at + 5:at + 9])
            return width, height
        at += 2 + length
    return None


def jpeg_rgb(path, size):
    """The JPEG's pixels as RGB bytes, decoded by ImageMagick (installed by scripts/setup)."""
    data = subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], capture_output=True, check=True,
                          timeout=60).stdout
    assert len(data) == size[0] * size[1] * 3, len(data)
    return data


def media_results(run):
    return [json.loads(c['json']) for c in run.calls('PostWebMessageAsJson') if '"media-result"' in c['json']]


class CaptureFolderTest(unittest.TestCase):
    """Fresh Pictures and Videos folders for the captures, and a grey picture to send."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix='vireta-e2e-media-')
        self.addCleanup(shutil.rmtree, self.root, True)
        self.shell_folders = ShellFolders(self.root)
        # Made first: Wine would make a missing Pictures or Videos folder a link to the Linux home.
        for folder in self.shell_folders.folders.values():
            os.makedirs(folder)
        self.shell_folders.__enter__()
        self.addCleanup(self.shell_folders.__exit__, None, None, None)
        # Mid-grey, 1280 x 720, as NV12 with the stride equal to the width.
        self.picture = os.path.join(self.root, 'grey.nv12')
        with open(self.picture, 'wb') as f:
            f.write(bytes([128]) * (1280 * 720 * 3 // 2))


class MediaTest(CaptureFolderTest):
    def test_snapshot_after_a_frame_and_recording_requests(self):
        scenario = [
            'wait-timeout 60000',
            'post-string ready',
            'wait-json "type":"diagnostics"',
            'copy-file 0 ' + self.picture,
            'post-string frame:0:NV12:1280:720:0:0:0:1280:720:0,1280;921600,1280',
            'post-string media:snapshot',
            'wait-json "action":"snapshot"',
            'post-string media:record:stop',
            'wait-json "action":"recording-stopped"',
            'post-string media:record:start',
            'wait-json "action":"recording-started"',
            'close',
        ]
        with ReceiverRun(tail='--embedded', scenario=scenario) as run:
            self.assertEqual(run.wait(), 0)
            results = media_results(run)
            self.assertEqual([r['action'] for r in results], ['snapshot', 'recording-stopped', 'recording-started'])

            snapshot = results[0]
            self.assertEqual((snapshot['success'], snapshot['error']), (True, 0), snapshot)
            pictures = os.path.join(self.shell_folders.folders['My Pictures'], 'Vireta')
            self.assertEqual(snapshot['path'].rpartition('\\')[0], windows_path(pictures))
            name = snapshot['path'].rpartition('\\')[2]
            self.assertRegex(name, CAPTURE_NAME)
            self.assertFalse(os.path.islink(os.path.dirname(pictures)))
            self.assertEqual(os.listdir(pictures), [name])
            with open(os.path.join(pictures, name), 'rb') as f:
                data = f.read()
            self.assertEqual(jpeg_size(data), (1280, 720))
            self.assertEqual(data[-2:], b'\xff\xd9')
            # The path's backslashes reach the page escaped.
            raw = [c['json'] for c in run.calls('PostWebMessageAsJson') if '"snapshot"' in c['json']][0]
            self.assertIn('"path":"' + snapshot['path'].replace('\\', '\\\\') + '"', raw)

            self.assertEqual(results[1], {'type': 'media-result', 'action': 'recording-stopped', 'success': True,
                                          'path': '', 'error': 1})
            # Wine's sink writer has no MP4 container: the start fails and nothing records.
            self.assertEqual(results[2], {'type': 'media-result', 'action': 'recording-started', 'success': False,
                                          'path': '', 'error': 0x80070057})
            # Its claimed file held nothing, so it is gone again.
            self.assertEqual(os.listdir(os.path.join(self.shell_folders.folders['My Videos'], 'Vireta')), [])

            log = run.log_messages()
            self.assertIn('Snapshot requested', log)
            self.assertIn('Recording stopped', log)
            self.assertIn('Recording started (HRESULT 0x80070057)', log)
            handled = {}
            pending = None
            for record in run.transcript():
                if record.get('event') == 'WebMessageReceived':
                    pending = record.get('text')
                elif record.get('returned') == 'WebMessageReceived':
                    handled[pending] = record['results'][0]
            self.assertEqual(handled['media:snapshot'], '0x00000000')
            self.assertEqual(handled['media:record:stop'], '0x00000001')
            self.assertEqual(handled['media:record:start'], '0x80070057')

    def test_a_snapshot_keeps_the_size_of_its_picture_across_a_quality_change(self):
        # Red above blue, 1280 x 720 NV12: Y, U, V of (255, 0, 0) and of (0, 0, 255).
        picture = os.path.join(self.root, 'red-blue.nv12')
        half = 1280 * 360
        with open(picture, 'wb') as f:
            f.write(bytes([81]) * half + bytes([41]) * half + bytes([90, 240]) * (half // 4) +
                    bytes([240, 110]) * (half // 4))
        frame = 'post-string frame:0:NV12:1280:720:0:0:0:1280:720:0,1280;921600,1280'
        scenario = [
            'wait-timeout 60000',
            'post-string ready',
            'wait-json "type":"diagnostics"',
            'copy-file 0 ' + picture,
            'post-string quality:1080p',
            frame,
            'post-string quality:720p',
            'post-string media:snapshot',
            'wait-json "action":"snapshot"',
            frame,
            'post-string quality:1080p',
            'post-string media:snapshot',
            'wait-json "action":"snapshot"',
            'close',
        ]
        with ReceiverRun(tail='--embedded', scenario=scenario) as run:
            self.assertEqual(run.wait(), 0)
            results = media_results(run)
        self.assertEqual([(r['action'], r['success']) for r in results], [('snapshot', True)] * 2, results)
        # Each JPEG has the size that its picture was converted at, not the one selected since.
        for result, size in zip(results, [(1920, 1080), (1280, 720)]):
            path = os.path.join(self.shell_folders.folders['My Pictures'], 'Vireta', result['path'].rpartition('\\')[2])
            with open(path, 'rb') as f:
                self.assertEqual(jpeg_size(f.read()), size)
            rgb = jpeg_rgb(path, size)
            width, height = size
            for y, want in ((height // 4, (255, 0, 0)), (height * 3 // 4, (0, 0, 255))):
                for x in (width // 8, width // 2, width * 7 // 8):
                    at = (y * width + x) * 3
                    self.assertTrue(all(abs(a - b) <= 24 for a, b in zip(rgb[at:at + 3], want)),
                                    (size, x, y, tuple(rgb[at:at + 3])))


if __name__ == '__main__':
    unittest.main()

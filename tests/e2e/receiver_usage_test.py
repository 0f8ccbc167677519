"""The whole road under Wine: the page's frames go through the receiver into the shared frame
buffer, FrameServerSim pulls them from the media source as camera samples, and the receiver
tells the page while a consumer is active. Run alone: any other program that pulls samples or
watches the usage event at the same time would change what this test sees."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from frame_server_test import is_test_pattern, read_y4m
from page_frames import Frame, converted
from receiver_run import WINE_RUN, ReceiverRun, windows_path

ACTIVE = '{"type":"virtual-camera-usage","active":true}'
INACTIVE = '{"type":"virtual-camera-usage","active":false}'
SAMPLES = 90  # three seconds at 30 per second
STARTED = 'Virtual camera consumer started requesting frames'
STOPPED = 'Virtual camera consumer stopped requesting frames'


def frame_server(run, frames, *options):
    """FrameServerSim pulling `frames` samples from the camera that reads this receiver's buffer."""
    command = 'set ProgramData=%s&& FrameServerSim.exe --frames %d' % (run.variables['ProgramData'], frames)
    return [WINE_RUN, 'cmd', '/c', ' '.join((command,) + options)]


class CameraUsageTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='vireta-e2e-usage-')
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.frame = Frame('I420', (640, 360), (640, 360), [(0, 704), (316800, 352), (253440, 352)], 400_000,
                           flags=(0, 1), rotation=180, seed=4)

    def wait_for_log(self, run, message, timeout=30):
        """The monotonic time at which the line was first seen."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if message in run.log_messages(usage=True):
                return time.monotonic()
            time.sleep(0.05)
        self.fail('never logged: ' + message)

    def test_frames_reach_the_camera_and_the_page_hears_of_its_consumer(self):
        picture = self.frame.write(self.folder, 'i420.bin')
        frames = []
        for _ in range(20):
            frames += ['post-string ' + self.frame.message(0), 'wait 150']
        scenario = [
            'wait-timeout 60000',
            'post-string ready',
            'wait-json "type":"diagnostics"',
            # The consumer shows up while the page is ready; the page then reloads its buffers.
            'wait-json ' + ACTIVE,
            'post-string ready',
            'wait-json "type":"diagnostics"',
            'wait-json ' + ACTIVE,
            'copy-file 0 ' + picture,
        ] + frames + ['wait-json ' + INACTIVE, 'close']
        with ReceiverRun(tail='--embedded', scenario=scenario) as run:
            self.wait_for_log(run, 'System diagnostics posted to script')
            video = os.path.join(self.folder, 'samples.y4m')
            result = subprocess.run(frame_server(run, SAMPLES, '--y4m', windows_path(video)), capture_output=True,
                                    timeout=120)
            stopped_pulling = time.monotonic()
            self.assertEqual(result.returncode, 0, result.stderr.decode(errors='replace'))
            stopped_reported = self.wait_for_log(run, STOPPED)
            self.assertEqual(run.wait(), 0)

            # The samples: the test pattern until the first frame was published, then the
            # conversion of the page's frame, and the pattern again only once it went stale.
            width, height, samples = read_y4m(video)
            self.assertEqual((width, height, len(samples)), (1280, 720, SAMPLES))
            expected = converted(self.frame, 1280, 720)
            kinds = ''.join('c' if s == expected else 'p' if is_test_pattern(s, 1280, 720, i) else '?'
                            for i, s in enumerate(samples))
            self.assertRegex(kinds, r'^p*c{15,}p*$')
            os.remove(video)

            # The stop is reported at the first tick 4000 ms or more after the last signal,
            # which the media source gave within its last second of samples; the program's own
            # exit takes a little of that before this test sees it.
            idle = stopped_reported - stopped_pulling
            self.assertGreaterEqual(idle, 2.5)
            self.assertLessEqual(idle, 7.0)

            usage = [c for c in run.calls('PostWebMessageAsJson') if '"virtual-camera-usage"' in c['json']]
            self.assertEqual([c['json'] for c in usage], [ACTIVE, ACTIVE, INACTIVE])
            # The second one is the answer to the second "ready", right behind its diagnostics.
            jsons = [c['json'] for c in run.calls('PostWebMessageAsJson')]
            second = [i for i, j in enumerate(jsons) if '"diagnostics"' in j][1]
            self.assertEqual(jsons[second + 1], ACTIVE)
            log = run.log_messages(usage=True)
            self.assertEqual([line for line in log if line.startswith('Virtual camera consumer')], [STARTED, STOPPED])

    def test_only_the_own_page_hears_of_the_consumer_and_only_after_it_said_ready(self):
        own = 'https://a.test/receiver?clientVersion=0.1.3'
        left = os.path.join(self.folder, 'left')
        active_again = os.path.join(self.folder, 'active-again')
        scenario = [
            'wait-timeout 60000',
            'post-string ready',
            'wait-json "type":"diagnostics"',
            'navigate-page https://evil.test/',
            'wait-file ' + left,  # a consumer started and stopped meanwhile
            'navigate-page ' + own,
            'wait-file ' + active_again,  # a consumer started before this document said "ready"
            'post-string ready',
            'wait-json "type":"diagnostics"',
            'wait-json ' + ACTIVE,
            'close',
        ]
        with ReceiverRun(tail='--url=https://a.test/receiver', scenario=scenario) as run:
            self.assertTrue(run.wait_for_transcript(lambda r: r.get('page') == 'navigate'))
            result = subprocess.run(frame_server(run, 30), capture_output=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr.decode(errors='replace'))
            self.wait_for_log(run, STOPPED)
            open(left, 'w').close()

            self.assertTrue(run.wait_for_transcript(lambda r: r.get('page') == 'navigate' and r['uri'] == own))
            second = subprocess.Popen(frame_server(run, 90), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(second.wait, 120)
            end = time.monotonic() + 30
            while run.log_messages(usage=True).count(STARTED) < 2 and time.monotonic() < end:
                time.sleep(0.05)
            open(active_again, 'w').close()
            self.assertEqual(run.wait(), 0)
            self.assertEqual(second.wait(timeout=120), 0)

            usage_lines = [line for line in run.log_messages(usage=True) if line.startswith('Virtual camera consumer')]
            self.assertEqual(usage_lines[:3], [STARTED, STOPPED, STARTED])
            posts = [c for c in run.calls() if c['call'] in ('PostWebMessageAsJson', 'PostSharedBufferToScript')]
            self.assertEqual(sorted({c['document'] for c in posts}), [own], posts)
            jsons = [c['json'] for c in posts if 'json' in c]
            # The second document hears of the consumer right behind its own diagnostics only.
            self.assertEqual([j for j in jsons if '"virtual-camera-usage"' in j], [ACTIVE])
            self.assertTrue(jsons[-2].startswith('{"type":"diagnostics"'), jsons)
            self.assertEqual(jsons[-1], ACTIVE)


if __name__ == '__main__':
    unittest.main()

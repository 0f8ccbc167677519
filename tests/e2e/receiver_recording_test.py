"""ViretaReceiver's recordings under Wine, with the MFReadWrite.dll stand-in beside the
receiver: its sink writer records every call (media types, samples, Finalize) to a transcript
and fails a chosen call, since Wine's own has no MP4 container."""
import os
import subprocess
import time
import unittest

from receiver_media_test import CaptureFolderTest, media_results
from receiver_run import DESKTOP, WINE_RUN, ReceiverRun

FRAME = 'post-string frame:0:NV12:1280:720:0:0:0:1280:720:0,1280;921600,1280'
RECORDING_STARTED = 'wait-json "action":"recording-started"'


def calls(run, name):
    return [c for c in run.sink_writer_calls() if c.get('call') == name]


def wait_until(condition, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.1)
    return False


class RecordingTest(CaptureFolderTest):
    def setUp(self):
        super().setUp()
        self.start = ['wait-timeout 60000', 'post-string ready', 'wait-json "type":"diagnostics"',
                      'copy-file 0 ' + self.picture, FRAME, 'post-string media:record:start', RECORDING_STARTED]

    def test_a_recording_is_finalised_at_log_off(self):
        # No close: the session's end is what ends the program.
        with ReceiverRun(tail='--embedded', scenario=self.start + [FRAME], sink_writer=True) as run:
            self.assertTrue(wait_until(lambda: calls(run, 'WriteSample')))
            logoff = subprocess.run([WINE_RUN, DESKTOP, 'logoff', run.pid()], capture_output=True, timeout=60)
            self.assertEqual(logoff.returncode, 0)
            self.assertEqual(logoff.stdout.decode().strip(), '1')  # the session may end
            self.assertEqual(run.wait(), 99)  # ended from outside, as Windows does

            records = run.sink_writer_calls()
            self.assertEqual([r.get('call', r.get('released')) for r in records],
                             ['MFCreateSinkWriterFromURL', 'AddStream', 'SetInputMediaType', 'BeginWriting',
                              'WriteSample', 'Finalize', 'IMFSinkWriter'])
            path = media_results(run)[0]['path']
            self.assertEqual(records[0]['url'], path)
            self.assertTrue(os.path.isfile(os.path.join(self.shell_folders.folders['My Videos'], 'Vireta',
                                                        path.rpartition('\\')[2])))
            common = {'major': 'video', 'interlace': 2, 'width': 1280, 'height': 720, 'frameRate': '30/1',
                      'pixelAspect': '1/1'}
            self.assertEqual(records[1]['type'], dict(common, subtype='H264', bitrate=6000000))
            self.assertEqual(records[2]['type'], dict(common, subtype='NV12'))
            sample = records[4]
            self.assertEqual((sample['bytes'], sample['duration'], sample['result']), (1382400, 333333, '0x00000000'))
            self.assertGreaterEqual(sample['time'], 0)
            self.assertEqual(records[5]['result'], '0x00000000')

    def test_a_recording_ends_with_its_reply_on_a_quality_change_and_a_failing_write(self):
        cases = [
            ('quality change', None, ['post-string quality:1080p', 'wait-json "action":"recording-stopped"'],
             'recording-stopped', 0),
            ('failing write', 'WriteSample 0x80004005 1',
             ['copy-file 0 ' + self.picture, FRAME, 'wait-json "action":"recording-failed"'],
             'recording-failed', 0x80004005),
        ]
        for name, failure, steps, action, error in cases:
            environment = {'VIRETA_MFREADWRITE_FAIL': failure} if failure else {}
            with self.subTest(name), ReceiverRun(tail='--embedded', scenario=self.start + steps + ['close'],
                                                 environment=environment, sink_writer=True) as run:
                self.assertEqual(run.wait(), 0)
                results = media_results(run)
                started = results[0]
                self.assertEqual((started['action'], started['success']), ('recording-started', True))
                self.assertEqual(results[1:], [{'type': 'media-result', 'action': action, 'success': error == 0,
                                                'path': started['path'], 'error': error}])
                # Finalised there, and not again by the teardown.
                self.assertEqual(len(calls(run, 'Finalize')), 1)

    def test_quick_recordings_each_get_a_file_of_their_own(self):
        # Faster than the clock's steps, so most pairs meet on one time-based name.
        pairs = 50
        scenario = (['wait-timeout 60000', 'post-string ready', 'wait-json "type":"diagnostics"'] +
                    ['post-string media:record:start', 'post-string media:record:stop'] * pairs +
                    ['wait-json "action":"recording-stopped"'] * pairs + ['close'])
        with ReceiverRun(tail='--embedded', scenario=scenario, sink_writer=True) as run:
            self.assertEqual(run.wait(), 0)
            results = media_results(run)
            self.assertEqual([(r['action'], r['success']) for r in results],
                             [('recording-started', True), ('recording-stopped', True)] * pairs)
            paths = [r['path'] for r in results[::2]]
            self.assertEqual([r['path'] for r in results[1::2]], paths)
            self.assertEqual(len(set(paths)), pairs)
            self.assertEqual([c['url'] for c in calls(run, 'MFCreateSinkWriterFromURL')], paths)
            videos = os.path.join(self.shell_folders.folders['My Videos'], 'Vireta')
            self.assertEqual(sorted(os.listdir(videos)), sorted(p.rpartition('\\')[2] for p in paths))
            for name in os.listdir(videos):
                self.assertRegex(name, r'^Vireta-\d{8}-\d{6}-\d{3}(-\d+)?\.mp4$')


if __name__ == '__main__':
    unittest.main()

"""ViretaReceiver's page protocol under Wine with the WebView2 stand-in playing the page: the
messages and their log lines and results, the slot buffers, the frames that reach the shared
frame buffer, the quality file and the window layouts."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

from page_frames import SLOT_BYTES, Frame, SharedFrame, converted
from receiver_run import WINE_RUN, ReceiverRun
from stuck_publisher import StuckPublisher

SMALL_NV12 = 'NV12:16:8:0:0:0:16:8:0,16;128,16'
INVALIDARG = '0x80070057'
TURN_TIMED_OUT = '0x800705B4'


def message_results(run):
    """(message text or JSON, the handler's result) for every web message, in order."""
    out, pending = [], None
    for record in run.transcript():
        if record.get('event') == 'WebMessageReceived':
            pending = record.get('text', record.get('json'))
        elif record.get('returned') == 'WebMessageReceived':
            out.append((pending, record['results'][0]))
    return out


def protocol_log(run):
    """The log from the first page message on."""
    log = run.log_messages()
    starts = [i for i, line in enumerate(log) if line.startswith(('Web message', 'First frame', 'Receiver window'))]
    return log[starts[0]:] if starts else []


def wine_version():
    """The version that Wine reports to programs, from its own "ver"."""
    out = subprocess.run([WINE_RUN, 'cmd', '/c', 'ver'], capture_output=True, timeout=60).stdout.decode()
    major, minor, build = re.search(r'(\d+)\.(\d+)\.(\d+)', out).groups()
    return int(major), int(minor), int(build)


def diagnostics(major, minor, build, registered):
    supported = 'true' if major >= 10 and build >= 22000 else 'false'
    return ('{"type":"diagnostics","diagnostics":{"windowsVersion":"%d.%d.%d","buildNumber":%d,'
            '"architecture":"x64","osSupported":%s,"webView2Ready":true,"virtualCameraRegistered":%s,'
            '"appVersion":"0.1.3"}}' % (major, minor, build, build, supported, registered))


class PageMessageTest(unittest.TestCase):
    def test_messages_are_dispatched_exactly_with_their_log_lines_and_results(self):
        scenario = [
            'wait-timeout 30000',
            # No slot has memory before the first "ready".
            'post-string frame:0:' + SMALL_NV12,
            'post-string frame:1:' + SMALL_NV12,
            'post-string ready',
            'wait-json "type":"diagnostics"',
            'post-string ready',
            'wait-json "type":"diagnostics"',
            'post-string Ready',
            'post-string READY',
            'post-string ready ',
            'post-string',
            'post-string error:decoder failed',
            'post-json {"type":"ready"}',
            'post-string media:snapshot',
            'post-string media:snapshot ',
            'post-string frame:0:',
            'post-string frame:',
            'post-string frame:2:' + SMALL_NV12,
            'post-string frame:0;' + SMALL_NV12,
            'post-string frame:0:bogus',
            'post-string frame:1:' + SMALL_NV12,
            'post-string frame',
            'post-string window:orientation:Portrait',
            'post-string window:orientation:',
            'post-string window:orientation:square',
            'post-string media:record:stop',
            'post-string quality:4k',
            'post-string quality:',
            'wait-json "type":"media-result","action":"recording-stopped"',
            'close',
        ]
        version = wine_version()
        with ReceiverRun(tail='--embedded', scenario=scenario) as run:
            self.assertEqual(run.wait(), 0)
            self.assertEqual(message_results(run), [
                ('frame:0:' + SMALL_NV12, INVALIDARG),
                ('frame:1:' + SMALL_NV12, INVALIDARG),
                ('ready', '0x00000000'),
                ('ready', '0x00000000'),
                ('Ready', '0x00000000'),
                ('READY', '0x00000000'),
                ('ready ', '0x00000000'),
                ('', '0x00000000'),
                ('error:decoder failed', '0x00000000'),
                ('{"type":"ready"}', INVALIDARG),
                ('media:snapshot', '0xC00D36D6'),
                ('media:snapshot ', '0x00000000'),
                ('frame:0:', INVALIDARG),
                ('frame:', INVALIDARG),
                ('frame:2:' + SMALL_NV12, INVALIDARG),
                ('frame:0;' + SMALL_NV12, INVALIDARG),
                ('frame:0:bogus', INVALIDARG),
                ('frame:1:' + SMALL_NV12, '0x00000000'),
                ('frame', '0x00000000'),
                ('window:orientation:Portrait', INVALIDARG),
                ('window:orientation:', INVALIDARG),
                ('window:orientation:square', INVALIDARG),
                ('media:record:stop', '0x00000001'),
                ('quality:4k', INVALIDARG),
                ('quality:', INVALIDARG),
            ])
            self.assertEqual(protocol_log(run), [
                'Web message: ready',
                'Shared frame buffers posted to script',
                'System diagnostics posted to script',
                'Web message: ready',
                'Shared frame buffers posted to script',
                'System diagnostics posted to script',
                'Web message: Ready',
                'Web message: READY',
                'Web message: ready ',
                'Web message: ',
                'Web message: error:decoder failed',
                'Snapshot requested (HRESULT 0xC00D36D6)',
                'Web message: media:snapshot ',
                # The first frame message past the slot checks, though its descriptor is refused.
                'First frame descriptor: frame:0:bogus',
                'First browser frame published (HRESULT 0x80070057)',
                'Web message: frame',
                'Recording stopped',
            ])

            jsons = [c['json'] for c in run.calls('PostWebMessageAsJson')]
            expected_diagnostics = diagnostics(*version, 'true')
            self.assertEqual([j for j in jsons if '"diagnostics"' in j], [expected_diagnostics] * 2)
            self.assertEqual([j for j in jsons if '"media-result"' in j], [
                '{"type":"media-result","action":"snapshot","success":false,"path":"","error":3222091478}',
                '{"type":"media-result","action":"recording-stopped","success":true,"path":"","error":1}',
            ])
            # Nothing was written for the refused qualities.
            quality_file = os.path.join(run.program_data, 'Vireta', 'video-quality.txt')
            self.assertFalse(os.path.exists(quality_file))

    def test_each_ready_posts_two_new_slot_buffers_before_the_diagnostics(self):
        scenario = ['post-string ready', 'wait-json "type":"diagnostics"', 'post-string ready',
                    'wait-json "type":"diagnostics"', 'close']
        with ReceiverRun(tail='--embedded', scenario=scenario) as run:
            self.assertEqual(run.wait(), 0)
            records = run.transcript()
            readies = [i for i, r in enumerate(records) if r.get('event') == 'WebMessageReceived']
            self.assertEqual(len(readies), 2)
            buffers_by_ready = []
            for start in readies:
                end = next(i for i in range(start, len(records)) if records[i].get('returned') == 'WebMessageReceived')
                calls = [r for r in records[start:end] if 'call' in r]
                self.assertEqual([(c['call'], c.get('interface')) for c in calls], [
                    ('WebMessage.get_Source', None), ('TryGetWebMessageAsString', None),
                    ('QueryInterface', 'ICoreWebView2Environment12'),
                    ('QueryInterface', 'ICoreWebView2_17'),
                    # Each post only after the control was seen on the page's own document.
                    ('CreateSharedBuffer', None), ('get_Buffer', None),
                    ('get_Source', None), ('PostSharedBufferToScript', None),
                    ('CreateSharedBuffer', None), ('get_Buffer', None),
                    ('get_Source', None), ('PostSharedBufferToScript', None),
                    ('get_Source', None), ('PostWebMessageAsJson', None),
                ])
                created = [c for c in calls if c['call'] == 'CreateSharedBuffer']
                posted = [c for c in calls if c['call'] == 'PostSharedBufferToScript']
                self.assertEqual([c['size'] for c in created], [SLOT_BYTES, SLOT_BYTES])
                self.assertEqual([(p['buffer'], p['access'], p['additionalData']) for p in posted],
                                 [(created[0]['buffer'], 1, '{"slot":0}'), (created[1]['buffer'], 1, '{"slot":1}')])
                self.assertTrue(all(c.get('result', '0x00000000') == '0x00000000' and not c.get('refused')
                                    for c in calls))
                self.assertIn('"type":"diagnostics"', calls[-1]['json'])
                buffers_by_ready.append([c['buffer'] for c in created])
            first, second = buffers_by_ready
            self.assertFalse(set(first) & set(second))
            released = [r['buffer'] for r in records if r.get('released') == 'ICoreWebView2SharedBuffer']
            self.assertEqual(released[:2], first)
            # The writer opened the file before the buffers were made.
            self.assertEqual(os.path.getsize(os.path.join(run.program_data, 'Vireta', 'frame-buffer.bin')), 6220864)


class SlotBufferFailureTest(unittest.TestCase):
    def test_a_failing_step_ends_the_posting_and_only_slots_with_memory_take_frames(self):
        ok = '0x00000000'
        cases = [
            # (setting, environment, result of "ready", results of frame:0 and frame:1, buffers made)
            ('no-interface ICoreWebView2Environment12', {}, '0x80004002', INVALIDARG, INVALIDARG, 0),
            ('no-interface ICoreWebView2_17', {}, '0x80004002', INVALIDARG, INVALIDARG, 0),
            (None, {'ProgramData': 'Z:\\nonexistent-vireta'}, '0x80070003', INVALIDARG, INVALIDARG, 0),
            ('fail CreateSharedBuffer 0x8007000E 2', {}, '0x8007000E', ok, INVALIDARG, 1),
            # A buffer without its address takes no frame; one that the page never got does.
            ('fail get_Buffer 0x80004005 2', {}, '0x80004005', ok, INVALIDARG, 2),
            ('fail PostSharedBufferToScript 0x80004005 2', {}, '0x80004005', ok, ok, 2),
        ]
        for setting, environment, ready, frame0, frame1, made in cases:
            scenario = ([setting] if setting else []) + [
                'post-string ready', 'post-string frame:0:' + SMALL_NV12, 'post-string frame:1:' + SMALL_NV12,
                'close']
            with self.subTest(setting or environment), \
                    ReceiverRun(tail='--embedded', scenario=scenario, environment=environment) as run:
                self.assertEqual(run.wait(), 0)
                self.assertEqual(message_results(run), [('ready', ready), ('frame:0:' + SMALL_NV12, frame0),
                                                        ('frame:1:' + SMALL_NV12, frame1)])
                first_frame = ['First frame descriptor: frame:0:' + SMALL_NV12,
                               'First browser frame published'] if frame0 == ok else []
                self.assertEqual(protocol_log(run), ['Web message: ready',
                                                     'Shared frame buffers posted to script (HRESULT %s)' % ready]
                                 + first_frame)
                made_buffers = [c for c in run.calls('CreateSharedBuffer') if c['result'] == ok]
                self.assertEqual(len(made_buffers), made)
                self.assertEqual([c for c in run.calls('PostWebMessageAsJson') if '"diagnostics"' in c['json']], [])
                if made == 0:
                    self.assertEqual(run.calls('PostSharedBufferToScript'), [])


class FramePublishingTest(unittest.TestCase):
    def setUp(self):
        # Random bytes everywhere, padding and gaps included, so that any misplaced read shows.
        self.nv12 = Frame('NV12', (1280, 720), (1280, 720), [(0, 1344), (1344 * 720 + 128, 1344)], 1_500_000, seed=1)
        self.i420 = Frame('I420', (640, 360), (640, 360), [(0, 704), (316800, 352), (253440, 352)], 400_000,
                          flags=(1, 1), rotation=180, seed=2)
        self.rgba = Frame('RGBA', (64, 36), (64, 48), [(100, 272)], 10_000, flags=(0, 1), seed=3)

    def wait_for_sequence(self, path, sequence, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                frame = SharedFrame(path)
                if frame.sequence == sequence:
                    return frame
            except (OSError, struct.error):
                pass
            time.sleep(0.05)
        self.fail('no publish %d' % (sequence // 2))

    def test_frames_are_converted_into_the_active_slot_and_quality_changes_the_size(self):
        folder = tempfile.mkdtemp(prefix='vireta-e2e-frames-')
        self.addCleanup(shutil.rmtree, folder, True)
        nv12 = self.nv12.write(folder, 'nv12.bin')
        i420 = self.i420.write(folder, 'i420.bin')
        rgba = self.rgba.write(folder, 'rgba.bin')
        go = [os.path.join(folder, 'go%d' % i) for i in range(4)]
        scenario = [
            'wait-timeout 60000',
            'post-string ready',
            'wait-json "type":"diagnostics"',
            'copy-file 0 ' + nv12, 'post-string ' + self.nv12.message(0), 'wait-file ' + go[0],
            'copy-file 1 ' + i420, 'post-string ' + self.i420.message(1), 'wait-file ' + go[1],
            'copy-file 0 ' + rgba, 'post-string ' + self.rgba.message(0), 'wait-file ' + go[2],
            'post-string quality:1080p',
            'post-string quality:4k',
            'copy-file 1 ' + nv12, 'post-string ' + self.nv12.message(1), 'wait-file ' + go[3],
            'post-string quality:720p',
            'close',
        ]
        with ReceiverRun(tail='--embedded', scenario=scenario) as run:
            buffer_file = os.path.join(run.program_data, 'Vireta', 'frame-buffer.bin')
            quality_file = os.path.join(run.program_data, 'Vireta', 'video-quality.txt')
            cases = [(self.nv12, 1280, 720), (self.i420, 1280, 720), (self.rgba, 1280, 720), (self.nv12, 1920, 1080)]
            for index, (frame, width, height) in enumerate(cases):
                with self.subTest(frame=frame.fmt, width=width):
                    shared = self.wait_for_sequence(buffer_file, 2 * (index + 1))
                    self.assertEqual((shared.magic, shared.version, shared.sequence), (b'VRTA', 2, 2 * (index + 1)))
                    self.assertEqual((shared.width, shared.height, shared.stride, shared.frame_bytes),
                                     (width, height, width, width * height * 3 // 2))
                    self.assertEqual(shared.active_slot, 1 - index % 2)
                    self.assertNotEqual(shared.timestamp, 0)
                    self.assertTrue(shared.picture == converted(frame, width, height), 'picture differs')
                    if index == 3:
                        with open(quality_file, 'rb') as f:
                            self.assertEqual(f.read(), b'1080p')
                open(go[index], 'wb').close()
            self.assertEqual(run.wait(), 0)

            with open(quality_file, 'rb') as f:
                self.assertEqual(f.read(), b'720p')
            results = [result for text, result in message_results(run)]
            self.assertEqual(results, ['0x00000000'] * 5 + [INVALIDARG] + ['0x00000000'] * 2)
            self.assertEqual(protocol_log(run), [
                'Web message: ready',
                'Shared frame buffers posted to script',
                'System diagnostics posted to script',
                'First frame descriptor: ' + self.nv12.message(0),
                'First browser frame published',
                'Video quality selected: 1080p',
                'Video quality selected: 720p',
            ])


    def test_a_quality_file_that_cannot_be_written_gives_e_fail_and_the_size_changes_all_the_same(self):
        scenario = ['post-string ready', 'post-string quality:1080p', 'post-string frame:0:' + SMALL_NV12, 'close']
        with ReceiverRun(tail='--embedded', scenario=scenario, autostart=False) as run:
            os.makedirs(os.path.join(run.program_data, 'Vireta', 'video-quality.txt'))
            run.start()
            self.assertEqual(run.wait(), 0)
            self.assertEqual([result for _, result in message_results(run)], ['0x00000000', '0x80004005', '0x00000000'])
            self.assertIn('Video quality selected: 1080p', protocol_log(run))
            shared = SharedFrame(os.path.join(run.program_data, 'Vireta', 'frame-buffer.bin'))
            self.assertEqual((shared.width, shared.height, shared.frame_bytes), (1920, 1080, 3110400))

    def test_a_writer_stuck_in_its_turn_fails_frames_quickly_and_publishing_resumes_once_it_is_gone(self):
        folder = tempfile.mkdtemp(prefix='vireta-e2e-stuck-')
        self.addCleanup(shutil.rmtree, folder, True)
        nv12 = self.nv12.write(folder, 'nv12.bin')
        held, gone = os.path.join(folder, 'held'), os.path.join(folder, 'gone')
        frame = 'post-string ' + self.nv12.message(0)
        scenario = (['wait-timeout 60000', 'post-string ready', 'wait-json "type":"diagnostics"',
                     'copy-file 0 ' + nv12, frame, 'wait-file ' + held]
                    + [frame] * 30 + ['wait-file ' + gone, frame, 'close'])
        with ReceiverRun(tail='--embedded', scenario=scenario) as run:
            buffer_file = os.path.join(run.program_data, 'Vireta', 'frame-buffer.bin')
            self.wait_for_sequence(buffer_file, 2)
            with StuckPublisher(run.program_data) as stuck:
                open(held, 'wb').close()
                # "ready", the first frame, then the 30 frames sent while the writer is stuck.
                end = time.monotonic() + 60
                while len(answers := [r for r in run.transcript() if r.get('returned') == 'WebMessageReceived']) < 32:
                    self.assertLess(time.monotonic(), end, 'the receiver stopped answering while the writer was stuck')
                    time.sleep(0.1)
                self.assertEqual([r['results'][0] for r in answers[2:32]], [TURN_TIMED_OUT] * 30)
                sent = [r for r in run.transcript() if r.get('event') == 'WebMessageReceived']
                self.assertLess(answers[31]['t'] - sent[2]['t'], 3000, 'the 30 failures took too long in all')
                self.assertEqual(SharedFrame(buffer_file).sequence, 3)  # the holder's, untouched
                stuck.end()
            open(gone, 'wb').close()
            # The odd counter repaired and one publish counted.
            shared = self.wait_for_sequence(buffer_file, 6)
            self.assertTrue(shared.picture == converted(self.nv12, 1280, 720), 'picture differs')
            self.assertEqual(run.wait(), 0)
            self.assertEqual([result for _, result in message_results(run)],
                             ['0x00000000', '0x00000000'] + [TURN_TIMED_OUT] * 30 + ['0x00000000'])


class WindowLayoutTest(unittest.TestCase):
    WORK_AREA = (0, 0, 1920, 1080)  # the test display, without a task bar

    def placed(self, old, outer_width, outer_height):
        """Where the window goes: clipped, centred on the old one, kept on the work area."""
        left, top, right, bottom = self.WORK_AREA
        width, height = min(outer_width, right - left), min(outer_height, bottom - top)
        x = old['left'] + (old['width'] // 2 - width // 2)
        y = old['top'] + (old['height'] // 2 - height // 2)
        return max(left, min(x, right - width)), max(top, min(y, bottom - height)), width, height

    def test_layouts_resize_around_the_centre_and_respect_minimised_and_maximised_windows(self):
        scenario = [
            'wait-for navigation-completed',
            'record-window',
            'post-string window:orientation:setup', 'record-window',
            'post-string window:orientation:portrait', 'record-window',
            'post-string window:orientation:portrait',
            'post-string window:orientation:landscape', 'record-window',
            'minimize', 'post-string window:orientation:portrait', 'restore', 'record-window',
            'post-string window:orientation:portrait', 'record-window',
            'maximize', 'post-string window:orientation:landscape', 'record-window',
            'post-string window:orientation:landscape',
            'restore', 'post-string window:orientation:landscape', 'record-window',
            'post-string window:orientation:setup', 'record-window',
            'close',
        ]
        with ReceiverRun(tail='--embedded', scenario=scenario) as run:
            self.assertEqual(run.wait(), 0)
            windows = [r for r in run.transcript() if r.get('window') == 'record-window']
            self.assertEqual(len(windows), 9)
            initial = windows[0]
            frame_width = initial['width'] - initial['clientWidth']
            frame_height = initial['height'] - initial['clientHeight']

            def position(record):
                return record['left'], record['top'], record['width'], record['height']

            def expect(old, new, client_width, client_height):
                self.assertEqual(position(new), self.placed(old, client_width + frame_width,
                                                            client_height + frame_height))
                self.assertEqual((new['clientWidth'], new['clientHeight']), (client_width, client_height))

            # "setup" is the starting name: nothing happens although the client area is smaller.
            self.assertEqual(position(windows[1]), position(initial))
            self.assertLess(initial['clientWidth'], 760)
            expect(windows[1], windows[2], 450, 800)
            expect(windows[2], windows[3], 960, 540)
            # Minimised: ignored; after the restore the same request resizes.
            self.assertEqual(position(windows[4]), position(windows[3]))
            expect(windows[4], windows[5], 450, 800)
            self.assertTrue(windows[6]['maximized'])
            # Restored: the name was recorded while maximised, so "landscape" does nothing.
            self.assertFalse(windows[7]['maximized'])
            self.assertEqual(position(windows[7]), position(windows[5]))
            expect(windows[7], windows[8], 760, 520)

            self.assertEqual(protocol_log(run), [
                'Receiver window layout: portrait',
                'Receiver window layout: landscape',
                'Receiver window layout: portrait',
                'Receiver window layout changed while maximized; preserving maximized state',
                'Receiver window layout changed while maximized; preserving maximized state',
                'Receiver window layout: setup',
            ])
            self.assertTrue(all(result == '0x00000000' for _, result in message_results(run)))
            # The browser control follows each resize.
            last = run.calls('put_Bounds')[-1]
            self.assertEqual((last['right'], last['bottom']), (760, 520))


if __name__ == '__main__':
    unittest.main()

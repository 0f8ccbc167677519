"""ViretaReceiver.exe under Wine with the WebView2 stand-in in browser mode: the page runs in
headless Chromium, and its frames reach the shared frame buffer through the receiver."""
import json
import os
import shutil
import tempfile
import time
import unittest

from browser_bridge import BrowserBridge
from page_frames import SharedFrame
from receiver_run import ReceiverRun

OK = '0x00000000'
INVALIDARG = '0x80070057'


def texts(run):
    return [r['text'] for r in run.transcript() if r.get('event') == 'WebMessageReceived' and 'text' in r]


def near(pixel, want, tolerance=30):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, want))


def yuv_at(frame, x, y):
    """(Y, U, V) of an NV12 picture of the shared frame buffer."""
    w, h = frame.width, frame.height
    uv = w * h + (y // 2) * w + (x & ~1)
    return frame.picture[y * w + x], frame.picture[uv], frame.picture[uv + 1]


# The page's colours in studio-range YUV: the yellow bar #f7cc55, and the gradient at the top
# row's two ends (the bar covers one of them at most).
BAR = (190, 69, 155)
GRADIENT_TOP = {8: (50, 145, 115), 1272: (122, 131, 91)}


def bar_left(frame, row):
    """Left edge of the 220 columns wide yellow bar on `row` (negative while it enters the
    picture), or None when it is not there."""
    columns = [x for x in range(frame.width) if near(yuv_at(frame, x, row), BAR)]
    if not columns:
        return None
    return columns[0] if columns[0] > 0 else columns[-1] + 1 - 220


class BrowserModeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bridge = BrowserBridge().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.bridge.__exit__(None, None, None)

    def test_the_built_in_page_streams_into_the_shared_frame_buffer(self):
        done = os.path.join(tempfile.mkdtemp(prefix='vireta-e2e-'), 'done')
        scenario = ['wait-timeout 40000', 'wait-file ' + done, 'close']
        with ReceiverRun('--embedded', scenario=scenario, environment=self.bridge.environment()) as run:
            path = os.path.join(run.program_data, 'Vireta', 'frame-buffer.bin')
            # Two pictures of the page, a few frames apart.
            pictures = []
            end = time.monotonic() + 30
            while len(pictures) < 2 and time.monotonic() < end:
                if os.path.exists(path):
                    frame = SharedFrame(path)
                    if frame.sequence > 0 and (not pictures or frame.sequence >= pictures[-1].sequence + 6):
                        pictures.append(frame)
                time.sleep(0.1)
            open(done, 'w').close()
            self.assertEqual(run.wait(60), 0)
            records = run.transcript()

        self.assertEqual(len(pictures), 2, 'no two page frames reached the shared frame buffer')
        for frame in pictures:
            self.assertEqual((frame.width, frame.height), (1280, 720))
            self.assertTrue(any(near(yuv_at(frame, x, 8), want) for x, want in GRADIENT_TOP.items()),
                            [yuv_at(frame, x, 8) for x in GRADIENT_TOP])
            # "VIRETA WEBRTC" in white on the caption's row.
            self.assertTrue(any(yuv_at(frame, x, 100)[0] > 220 for x in range(60, 700)))
        # The bar moves right by 14 columns a frame, wrapping at the right edge.
        first, second = (bar_left(frame, 400) for frame in pictures)
        self.assertTrue(first is not None or second is not None)
        self.assertNotEqual(first, second)

        # The handshake in order: "ready", both slot buffers posted and received, then frames.
        def index(predicate):
            return next(i for i, r in enumerate(records) if predicate(r))

        ready = index(lambda r: r.get('event') == 'WebMessageReceived' and r.get('text') == 'ready')
        posts = [i for i, r in enumerate(records) if r.get('call') == 'PostSharedBufferToScript']
        received = [i for i, r in enumerate(records) if r.get('page') == 'sharedbufferreceived']
        first_frame = index(lambda r: r.get('event') == 'WebMessageReceived' and r.get('text', '').startswith('frame:'))
        self.assertEqual(len(posts), 2)
        self.assertTrue(ready < posts[0] < posts[1] < received[0] < received[1] < first_frame)
        self.assertEqual([records[i]['additionalData'] for i in posts], ['{"slot":0}', '{"slot":1}'])
        self.assertTrue(any(r.get('event') == 'NavigationCompleted' and r['success'] for r in records))

        frames = [r for r in records if r.get('event') == 'WebMessageReceived' and r.get('text', '').startswith('frame:')]
        results = [r['results'] for r in records if r.get('returned') == 'WebMessageReceived']
        self.assertGreaterEqual(len(frames), 10)
        self.assertEqual([f['text'][6] for f in frames[:6]], list('010101'))
        self.assertEqual(set(map(tuple, results)), {(OK,)})

    def test_a_page_by_url_talks_both_ways_and_gets_autoplay(self):
        folder = tempfile.mkdtemp(prefix='vireta-e2e-')
        page = os.path.join(folder, 'page.html')
        with open(page, 'w', encoding='utf-8') as f:
            f.write('''<!DOCTYPE html><canvas width="64" height="64"></canvas><script>
const webview = chrome.webview;
const canvas = document.querySelector('canvas');
setInterval(() => canvas.getContext('2d').fillRect(0, 0, Math.random() * 64, 64), 30);
webview.addEventListener('message', (event) => webview.postMessage('got:' + JSON.stringify(event.data)));
webview.addEventListener('sharedbufferreceived', (event) => webview.postMessage(
  'buffer:' + event.additionalData.slot + ':' + event.getBuffer().byteLength + ':' + (event.getBuffer() instanceof ArrayBuffer)));
const video = document.createElement('video');
video.srcObject = canvas.captureStream();
video.play().then(() => webview.postMessage('autoplay:played'), (e) => webview.postMessage('autoplay:' + e.name));
webview.postMessage({ not: 'a string' });
webview.postMessage('ready');
</script>''')
        scenario = ['wait-timeout 20000', 'wait-for navigation-completed', 'wait-json "type":"diagnostics"',
                    'wait 1500', 'close']
        with ReceiverRun('--url=file://' + page, scenario=scenario, environment=self.bridge.environment()) as run:
            self.assertEqual(run.wait(60), 0)
            log = run.log_messages()
            records = run.transcript()

        self.assertIn('Web message: autoplay:played', log)
        permission = [r for r in records if r.get('returned') == 'PermissionRequested']
        self.assertEqual([(r['kind'], r['state']) for r in permission], [(9, 1)])
        # The program's JSON and both slot buffers arrive in the real page as a page sees them.
        self.assertTrue(any(line.startswith('Web message: got:{"type":"diagnostics"') for line in log), log)
        self.assertIn('Web message: buffer:0:8294400:true', log)
        self.assertIn('Web message: buffer:1:8294400:true', log)
        # A non-string message is no string to the program.
        self.assertIn({'not': 'a string'}, [json.loads(r['json']) for r in records
                                            if r.get('event') == 'WebMessageReceived' and 'json' in r])
        completed = [line for line in log if line.startswith('Navigation completed:')]
        self.assertTrue(completed and completed[0].startswith('Navigation completed: success=1, status=0, source=file://'),
                        completed)

    def test_page_text_stays_on_one_bounded_log_line(self):
        folder = tempfile.mkdtemp(prefix='vireta-e2e-')
        self.addCleanup(shutil.rmtree, folder, True)
        page = os.path.join(folder, 'page.html')
        with open(page, 'w', encoding='utf-8') as f:
            f.write('''<!DOCTYPE html><script>
chrome.webview.postMessage('first\\nWeb message: forged');
chrome.webview.postMessage('\\x1b[2J' + 'x'.repeat(1 << 20));
chrome.webview.postMessage('done');
</script>''')
        done = os.path.join(folder, 'done')
        scenario = ['wait-timeout 20000', 'wait-file ' + done, 'close']
        with ReceiverRun('--url=file://' + page, scenario=scenario, environment=self.bridge.environment()) as run:
            self.assertTrue(run.wait_for_log('Web message: done'), [line[:100] for line in run.log_messages()])
            open(done, 'w').close()
            self.assertEqual(run.wait(60), 0)
            log = run.log_messages()
            size = len(run.log_bytes())

        # Each line shortened: a log that fails here would hold the whole megabyte.
        shown = [line[:100] for line in log]
        self.assertTrue('Web message: first\\nWeb message: forged' in log, shown)
        self.assertFalse('Web message: forged' in log, shown)
        long_line = [line for line in log if line.startswith('Web message: \\u001b[2J')]
        self.assertTrue(long_line == ['Web message: \\u001b[2J' + 'x' * 508 + '... (1048580 characters)'], shown)
        self.assertLess(size, 8192)

    def test_the_built_in_page_taken_elsewhere_is_not_obeyed_there(self):
        folder = tempfile.mkdtemp(prefix='vireta-e2e-')
        self.addCleanup(shutil.rmtree, folder, True)
        with open(os.path.join(folder, 'other.html'), 'w', encoding='utf-8') as f:
            f.write("<!DOCTYPE html><script>\n"
                    "for (const text of ['ready', 'quality:1080p', 'media:snapshot', 'window:orientation:portrait',\n"
                    "                    'other:done']) {\n"
                    "  chrome.webview.postMessage(text);\n"
                    "}\n"
                    "</script>")
        other = 'file://' + os.path.join(folder, 'other.html')  # an origin of its own: the file
        scenario = ['wait-timeout 40000', 'wait-json "type":"diagnostics"', 'navigate-page ' + other,
                    'wait-file ' + os.path.join(folder, 'done'), 'close']
        with ReceiverRun('--embedded', scenario=scenario, environment=self.bridge.environment()) as run:
            self.assertTrue(run.wait_for_transcript(lambda r: r.get('text') == 'other:done'))
            open(os.path.join(folder, 'done'), 'w').close()
            self.assertEqual(run.wait(60), 0)
            log = run.log_messages()
            records = run.transcript()
            self.assertFalse(os.path.exists(os.path.join(run.program_data, 'Vireta', 'video-quality.txt')))

        messages = [(r.get('text'), r['source']) for r in records if r.get('event') == 'WebMessageReceived']
        # Each message carries the address of the document that posted it.
        self.assertEqual(messages[0], ('ready', 'about:blank'))
        self.assertIn(('quality:1080p', other), messages)
        self.assertEqual([line for line in log if 'another origin' in line],
                         ['Web message from another origin ignored: ' + other])
        self.assertEqual(log.count('Web message: ready'), 1)
        self.assertFalse([line for line in log if line.startswith(('Video quality', 'Snapshot', 'Receiver window'))])
        self.assertEqual(len([r for r in records if r.get('call') == 'PostSharedBufferToScript']), 2)
        self.assertFalse([r for r in records if r.get('call') == 'PostWebMessageAsJson' and 'media-result' in r['json']])

    def test_a_page_that_cannot_load_completes_without_success(self):
        scenario = ['wait-timeout 20000', 'wait-for navigation-completed', 'close']
        with ReceiverRun('--url=https://receiver.vireta.invalid/', scenario=scenario,
                         environment=self.bridge.environment()) as run:
            self.assertEqual(run.wait(60), 0)
            log = run.log_messages()
        completed = [line for line in log if line.startswith('Navigation completed:')]
        self.assertEqual(len(completed), 1, log)
        self.assertTrue(completed[0].startswith(
            'Navigation completed: success=0, status=13, source=https://receiver.vireta.invalid/?'), completed)


class BrowserModeWithoutBridgeTest(unittest.TestCase):
    def test_a_bridge_that_is_not_there_is_an_environment_that_does_not_start(self):
        with ReceiverRun('--embedded', environment={'VIRETA_WEBVIEW2_BRIDGE': '1'}) as run:
            box = run.read_box()
            self.assertEqual(run.wait(60), 1)  # a start-up failure: the program ends after its box
            records = run.transcript()
            log = run.log_messages()
        self.assertIsNotNone(box)
        self.assertIn('Unable to start the WebView2 environment.', box[1])
        failed = [r for r in records if r.get('bridge') == 'connection failed']
        self.assertEqual(len(failed), 1)
        self.assertEqual(failed[0]['result'], '0x8007274D')  # WSAECONNREFUSED
        self.assertIn('Unable to start the WebView2 environment. (HRESULT 0x8007274D)', log)


if __name__ == '__main__':
    unittest.main()

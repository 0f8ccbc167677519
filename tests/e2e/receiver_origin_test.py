"""Only the receiver's own page drives it: a message from a page of another origin (where a
link or a redirect took the control) is logged once per navigation and otherwise ignored, and
nothing is posted to such a page. Each file page is an origin of its own.
Scripted mode: the stand-in's page goes elsewhere by itself and posts from there."""
import os
import unittest

from receiver_protocol_test import SMALL_NV12, message_results
from receiver_run import ReceiverRun

OK = '0x00000000'
# Every kind of request, and a non-string message, which the receiver would otherwise read.
REQUESTS = ['post-string ready', 'post-string quality:1080p', 'post-string media:snapshot',
            'post-string media:record:start', 'post-string window:orientation:portrait',
            'post-string frame:0:' + SMALL_NV12, 'post-json {"type":"ready"}']
PROTOCOL_LINES = ('Web message', 'Shared frame', 'System diagnostics', 'First', 'Video quality', 'Snapshot',
                  'Recording', 'Receiver window')


class OtherOriginTest(unittest.TestCase):
    def test_a_page_of_another_origin_changes_nothing(self):
        cases = [
            ('--url=https://a.test/receiver', 'https://b.test/receiver', 'https://b.test'),
            ('--url=https://a.test/receiver', 'https://a.test:8443/receiver', 'https://a.test:8443'),
            ('--url=https://a.test/receiver', 'data:text/html,hello', 'null'),
            ('--embedded', 'https://a.test/', 'https://a.test'),
            # Every file is a page of its own.
            ('--url=file:///C:/Vireta/receiver.html', 'file:///C:/Users/u/Downloads/evil.html',
             'file:///C:/Users/u/Downloads/evil.html'),
        ]
        for tail, elsewhere, origin in cases:
            # The own page first, then the same page elsewhere; a reload is a new navigation.
            scenario = (['wait-timeout 30000', 'post-string ready', 'wait-json "type":"diagnostics"',
                         'navigate-page ' + elsewhere] + REQUESTS + ['reload', 'post-string ready', 'close'])
            with self.subTest(tail=tail, elsewhere=elsewhere), ReceiverRun(tail=tail, scenario=scenario) as run:
                self.assertEqual(run.wait(), 0)
                self.assertEqual(len(run.calls('CreateSharedBuffer')), 2)
                self.assertEqual(len(run.calls('PostSharedBufferToScript')), 2)
                posts = [c['json'] for c in run.calls('PostWebMessageAsJson')]
                self.assertEqual(len([p for p in posts if '"type":"diagnostics"' in p]), 1, posts)
                self.assertFalse([p for p in posts if '"media-result"' in p], posts)
                self.assertFalse(os.path.exists(os.path.join(run.program_data, 'Vireta', 'video-quality.txt')))
                self.assertEqual(run.calls('PostWebMessageAsString'), [])
                self.assertEqual(run.calls('put_Bounds')[1:], [])  # no layout moved the window

                ignored = 'Web message from another origin ignored: ' + origin
                self.assertEqual([line for line in run.log_messages() if line.startswith(PROTOCOL_LINES)],
                                 ['Web message: ready', 'Shared frame buffers posted to script',
                                  'System diagnostics posted to script', ignored, ignored])
                # Ignored without being read: even the non-string message answers S_OK.
                self.assertEqual([result for _, result in message_results(run)], [OK] * (len(REQUESTS) + 2))
                sources = [r['source'] for r in run.transcript() if r.get('event') == 'WebMessageReceived']
                own = 'about:blank' if tail == '--embedded' else tail[len('--url='):] + '?clientVersion=0.1.3'
                self.assertEqual(sources, [own] + [elsewhere] * (len(REQUESTS) + 1))
                posts = [c for c in run.calls() if c['call'].startswith('Post')]
                self.assertEqual({c['document'] for c in posts}, {own})

    def test_the_own_origin_on_another_path_is_obeyed(self):
        cases = [
            ('--url=https://a.test/receiver', 'https://A.test:443/other?x=1'),
            # The own file typed with backslashes and a blank, reported in the browser's form.
            ('--url="file:///C:\\Vireta\\My Pages\\receiver.html"', 'file:///c:/vireta/My%20Pages/receiver.html#x'),
        ]
        for tail, elsewhere in cases:
            scenario = ['wait-timeout 30000', 'navigate-page ' + elsewhere, 'post-string ready',
                        'wait-json "type":"diagnostics"', 'post-string quality:1080p', 'close']
            with self.subTest(tail=tail), ReceiverRun(tail=tail, scenario=scenario) as run:
                self.assertEqual(run.wait(), 0)
                self.assertEqual(len(run.calls('PostSharedBufferToScript')), 2)
                with open(os.path.join(run.program_data, 'Vireta', 'video-quality.txt'), 'rb') as f:
                    self.assertEqual(f.read(), b'1080p')
                self.assertFalse([line for line in run.log_messages() if 'another origin' in line])


if __name__ == '__main__':
    unittest.main()

"""ViretaReceiver's log stays bounded whatever the pages do: addresses are cut like page text,
and a run's log stops at its size bound with a closing line. Scripted mode of the stand-in."""
import unittest

from receiver_run import ReceiverRun

LIMIT = 1024 * 1024
LIMIT_LINE = 'Log size limit reached; later lines are left out'


def cut(text):
    """A text as the log shows page text: control characters escaped, cut after 512."""
    kept = ''.join(c if c >= ' ' else '\\u%04x' % ord(c) for c in text[:512])
    return kept + ('... (%d characters)' % len(text) if len(text) > 512 else '')


class LogBoundTest(unittest.TestCase):
    def test_long_addresses_are_cut_like_page_text(self):
        url = 'https://a.test/' + 'p' * 600 + '?clientVersion=0.1.3'
        # A page that reloads itself with a long fragment, as any page may.
        reloaded = 'https://a.test/#\x1b' + 'x' * 200000
        scenario = ['wait-timeout 30000', 'wait-for navigation-completed', 'navigate-page ' + reloaded,
                    'post-string done', 'close']
        with ReceiverRun(tail='--url=https://a.test/' + 'p' * 600, scenario=scenario) as run:
            self.assertEqual(run.wait(), 0)
            self.assertEqual([c['uri'] for c in run.calls('Navigate')], [url])
            log = run.log_messages()
            self.assertIn('Receiver URL: ' + cut(url), log)
            self.assertEqual([line for line in log if line.startswith('Navigation completed:')],
                             ['Navigation completed: success=1, status=0, source=' + cut(url),
                              'Navigation completed: success=1, status=0, source=' + cut(reloaded)])
            self.assertLess(len(run.log_bytes()), 4000)

    def test_a_flooding_page_fills_the_log_only_to_its_bound_and_the_next_start_begins_afresh(self):
        # Escapes and characters beyond ASCII: about 2.2 KB as stored for each line.
        flood = '\x1b' * 200 + '\u20ac' * 400
        count = LIMIT // 2000
        scenario = ['wait-timeout 30000'] + ['post-string ' + flood] * count + ['post-string ready', 'close']
        with ReceiverRun(tail='--embedded', scenario=scenario) as run:
            self.assertEqual(run.wait(timeout=120), 0)
            self.assertEqual(len([r for r in run.transcript() if r.get('returned') == 'WebMessageReceived']),
                             count + 1)
            size = len(run.log_bytes())
            self.assertLessEqual(size, LIMIT)
            self.assertGreater(size, LIMIT - 2300, 'the bound was not used up')
            log = run.log_messages(usage=True)
            self.assertEqual(log[:2], ['Vireta receiver log', 'Receiver starting'])
            self.assertTrue(log[2].startswith('Virtual camera usage monitor initialized'), log[2])
            self.assertIn('Navigation completed: success=1, status=0, source=about:blank', log)
            self.assertEqual(log[-1], LIMIT_LINE)
            self.assertEqual(log.count(LIMIT_LINE), 1)
            messages = [line for line in log if line.startswith('Web message: ')]
            self.assertTrue(set(messages) == {'Web message: ' + cut(flood)}, 'lines were cut short or forged')
            self.assertLess(len(messages), count)
            # Only the log stopped: "ready" was still served.
            self.assertEqual(len(run.calls('PostSharedBufferToScript')), 2)

            # The next start recreates the log with the whole bound free again.
            with open(run.scenario_path, 'w', encoding='utf-8') as f:
                f.write('wait-timeout 30000\npost-string ' + flood + '\nclose\n')
            run.start()
            self.assertEqual(run.wait(), 0)
            log = run.log_messages()
            self.assertEqual(log[:2], ['Vireta receiver log', 'Receiver starting'])
            self.assertEqual(log[-1], 'Web message: ' + cut(flood))
            self.assertNotIn(LIMIT_LINE, log)


if __name__ == '__main__':
    unittest.main()

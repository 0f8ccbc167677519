"""ViretaReceiver start-up, navigation and teardown under Wine with the WebView2 stand-in."""
import os
import unittest

from receiver_run import INSTALLATION_ID, ReceiverRun

DEFAULT_URL = 'https://app.vireta.io/receiver'
NAVIGATED = ['wait-for navigation-completed', 'close']
PAGE_FILE = os.path.join(os.path.dirname(__file__), '..', '..', 'receiver', 'page', 'receiver_page.html')
with open(PAGE_FILE, encoding='ascii') as page_file:
    BUILT_IN_PAGE = page_file.read().replace('\r', '')


def start_lines(url):
    lines = ['Vireta receiver log', 'Receiver starting', 'Virtual camera usage monitor initialized',
             'WebView2 environment request accepted', 'WebView2 environment callback',
             'WebView2 controller callback']
    if url:
        lines.append('Receiver URL: ' + url)
    return lines + ['Receiver page navigation requested']


class StartUpTest(unittest.TestCase):
    def test_default_page_with_installation_id_logs_each_step_and_exits_0_on_close(self):
        with ReceiverRun(scenario=NAVIGATED, installation_id_file=INSTALLATION_ID.encode() + b'\r\n') as run:
            self.assertEqual(run.wait(), 0)
            url = DEFAULT_URL + '?installationId=' + INSTALLATION_ID + '&clientVersion=0.1.3'
            self.assertEqual(run.log_messages(),
                             start_lines(url) + ['Navigation completed: success=1, status=0, source=' + url])
            self.assertEqual([c['uri'] for c in run.calls('Navigate')], [url])
            self.assertEqual(run.calls('NavigateToString'), [])

    def test_command_line_chooses_the_page(self):
        cases = [
            ('--url="https://a.test/page"', 'https://a.test/page?clientVersion=0.1.3'),
            ('--url=https://a.test/p?x=1', 'https://a.test/p?x=1&clientVersion=0.1.3'),
            ('--url=https://a.test/#/route?x=1', 'https://a.test/?clientVersion=0.1.3#/route?x=1'),
            ('--embedded ', DEFAULT_URL + '?clientVersion=0.1.3'),
            ('--Embedded', DEFAULT_URL + '?clientVersion=0.1.3'),
            ('', DEFAULT_URL + '?clientVersion=0.1.3'),
            (None, DEFAULT_URL + '?clientVersion=0.1.3'),
        ]
        for tail, url in cases:
            with self.subTest(tail=tail), ReceiverRun(tail=tail, scenario=NAVIGATED) as run:
                self.assertEqual(run.wait(), 0)
                self.assertEqual([c['uri'] for c in run.calls('Navigate')], [url])
                self.assertIn('Receiver URL: ' + url, run.log_messages())

    def test_built_in_page_is_loaded_from_the_string(self):
        for tail in ('--embedded', '--url=', '--url=""'):
            with self.subTest(tail=tail), ReceiverRun(tail=tail, scenario=NAVIGATED) as run:
                self.assertEqual(run.wait(), 0)
                self.assertEqual(run.calls('Navigate'), [])
                pages = run.calls('NavigateToString')
                self.assertEqual(len(pages), 1)
                self.assertEqual(pages[0]['html'], BUILT_IN_PAGE)
                log = run.log_messages()
                self.assertEqual(log, start_lines('') + ['Navigation completed: success=1, status=0, source=about:blank'])

    def test_settings_are_switched_off_and_the_control_fills_the_window(self):
        with ReceiverRun(scenario=['wait-for navigation-completed', 'resize 900 600', 'maximize',
                                   'record-window', 'close']) as run:
            self.assertEqual(run.wait(), 0)
            for setting in ('put_AreDefaultContextMenusEnabled', 'put_AreDevToolsEnabled',
                            'put_IsStatusBarEnabled'):
                calls = run.calls(setting)
                self.assertEqual(len(calls), 1, setting)
                self.assertIn(calls[0].get('value'), (False, 0), setting)
            bounds = run.calls('put_Bounds')
            window = [r for r in run.transcript() if r.get('window') == 'record-window'][0]
            self.assertGreaterEqual(len(bounds), 3)
            last = bounds[-1]
            self.assertEqual((last['left'], last['top']), (0, 0))
            self.assertEqual((last['right'], last['bottom']), (window['clientWidth'], window['clientHeight']))
            self.assertTrue(window['maximized'])

    def test_autoplay_is_allowed_and_other_permissions_left_to_the_runtime(self):
        with ReceiverRun(scenario=['wait-for navigation-completed', 'permission autoplay',
                                   'permission camera', 'permission microphone', 'close']) as run:
            self.assertEqual(run.wait(), 0)
            answers = {r['kind']: r['state'] for r in run.transcript() if r.get('returned') == 'PermissionRequested'}
            self.assertEqual(answers, {9: 1, 2: 0, 1: 0})

    def test_a_reload_is_logged_again_with_the_handlers_still_registered(self):
        with ReceiverRun(tail='--url=https://a.test/r', scenario=['wait-for navigation-completed', 'reload',
                                                                  'wait-for navigation-completed', 'close']) as run:
            self.assertEqual(run.wait(), 0)
            completed = [line for line in run.log_messages() if line.startswith('Navigation completed: ')]
            self.assertEqual(completed, ['Navigation completed: success=1, status=0, '
                                         'source=https://a.test/r?clientVersion=0.1.3'] * 2)
            self.assertEqual(len([c for c in run.calls() if c['call'].startswith('add_')]), 3)
            self.assertEqual(len(run.calls('Navigate')), 1)

    def test_log_is_recreated_at_each_start(self):
        with ReceiverRun(scenario=NAVIGATED, autostart=False) as run:
            with open(run.log_path, 'wb') as f:
                f.write(b'old line\r\n' * 500)
            run.start()
            self.assertEqual(run.wait(), 0)
            self.assertEqual(run.log_messages()[0], 'Vireta receiver log')
            self.assertNotIn(b'old line', run.log_bytes())
            first = run.log_messages()
            run.start()
            self.assertEqual(run.wait(), 0)
            self.assertEqual(run.log_messages(), first)

    def test_closing_the_window_ends_the_program_with_0(self):
        with ReceiverRun(tail='--embedded') as run:
            self.assertTrue(run.wait_for_log('Navigation completed: success=1'))
            run.close_window()
            self.assertEqual(run.wait(), 0)

    def test_present_folders_are_used_and_the_user_data_folder_is_passed(self):
        with ReceiverRun(scenario=NAVIGATED, autostart=False) as run:
            os.makedirs(os.path.join(run.local, 'Vireta', 'WebView2'))
            run.start()
            self.assertEqual(run.wait(), 0)
            created = run.calls('CreateCoreWebView2EnvironmentWithOptions')
            self.assertEqual(len(created), 1)
            self.assertTrue(created[0]['userDataFolder'].endswith('\\local\\Vireta\\WebView2'))


if __name__ == '__main__':
    unittest.main()

"""ViretaReceiver's failures at start-up and in the browser set-up: log lines, error boxes
(read and dismissed as a person would) and exit codes."""
import os
import shutil
import unittest

from receiver_run import HeldName, ReceiverRun

STARTED = ['Vireta receiver log', 'Receiver starting', 'Virtual camera usage monitor initialized']
URL = 'https://a.test/receiver?clientVersion=0.1.3'
TAIL = '--url=https://a.test/receiver'


def box(text, hr):
    return ('ViretaReceiverWindow', text + '\n\nHRESULT: ' + hr)


def returned(run, event):
    records = [r for r in run.transcript() if r.get('returned') == event]
    return records[-1]['result'] if records else None


class StartUpFailureTest(unittest.TestCase):
    """Failures that end the program with exit code 1 after the box is dismissed."""

    def test_each_failure_shows_its_box_logs_its_line_and_exits_1(self):
        cases = [
            ('LOCALAPPDATA missing', {'LOCALAPPDATA': ''}, [],
             'LOCALAPPDATA is unavailable.', '0x800700CB'),
            ('product folder not created', {'LOCALAPPDATA': 'Z:\\nonexistent-vireta\\deeper'}, [],
             'Unable to create the WebView2 user-data folder.', '0x80070003'),
            # Nothing beside the program: the stand-in on PATH (WINEPATH) is not taken either.
            ('loader missing', None, [],
             'Unable to start the WebView2 environment.', '0x8007007E'),
            ('environment request refused', {}, ['fail CreateCoreWebView2EnvironmentWithOptions 0x80004005'],
             'Unable to start the WebView2 environment.', '0x80004005'),
        ]
        for name, environment, scenario, text, hr in cases:
            with self.subTest(name), ReceiverRun(tail=TAIL, environment=environment, scenario=scenario,
                                                 loader=environment is not None) as run:
                self.assertEqual(run.read_box(), box(text, hr))
                self.assertEqual(run.wait(), 1)
                self.assertEqual(run.log_messages(), STARTED + [text + ' (HRESULT ' + hr + ')'])

    def test_a_loader_in_the_current_folder_is_never_taken(self):
        decoy = os.path.join(os.environ['VIRETA_BUILD_DIR'], 'test-bin', 'decoy', 'WebView2Loader.dll')
        for beside in (True, False):
            with self.subTest(beside=beside), ReceiverRun(tail=TAIL, scenario=['wait-for navigation-completed',
                                                                               'close'],
                                                          loader=beside, autostart=False) as run:
                run.working_folder = os.path.join(run.folder, 'start')
                os.makedirs(run.working_folder)
                shutil.copy(decoy, run.working_folder)
                run.start()
                if beside:
                    self.assertEqual(run.wait(), 0)
                    self.assertEqual(len(run.calls('CreateCoreWebView2EnvironmentWithOptions')), 1)
                else:
                    self.assertEqual(run.read_box(), box('Unable to start the WebView2 environment.', '0x8007007E'))
                    self.assertEqual(run.wait(), 1)
                    self.assertEqual(run.transcript(), [])
                self.assertFalse(os.path.exists(os.path.join(run.working_folder, 'decoy-loaded.txt')))

    def test_localappdata_too_long_for_its_buffer(self):
        # The variable call sets no error here: the box names the buffer, not an older error.
        with ReceiverRun(tail=TAIL, environment={'LOCALAPPDATA': 'C:\\' + 'a' * 300}) as run:
            self.assertEqual(run.read_box(), box('LOCALAPPDATA is unavailable.', '0x8007007A'))
            self.assertEqual(run.wait(), 1)
            self.assertEqual(run.log_messages(), STARTED + ['LOCALAPPDATA is unavailable. (HRESULT 0x8007007A)'])

    def test_user_data_folder_not_created_under_a_product_file(self):
        with ReceiverRun(tail=TAIL, autostart=False) as run:
            with open(os.path.join(run.local, 'Vireta'), 'w') as f:
                f.write('not a folder')
            run.start()
            owner, text = run.read_box()
            self.assertTrue(text.startswith('Unable to create the WebView2 user-data folder.\n\nHRESULT: 0x8007'))
            self.assertEqual(run.wait(), 1)
            self.assertEqual(run.calls('CreateCoreWebView2EnvironmentWithOptions'), [])

    def test_usage_event_not_created_leaves_the_start_up_going(self):
        with HeldName('Global\\ViretaVirtualCameraSample-v1'), \
                ReceiverRun(tail=TAIL, scenario=['wait-for navigation-completed', 'close']) as run:
            self.assertEqual(run.wait(), 0)
            log = run.log_messages()
            self.assertEqual(log[2], 'Virtual camera usage monitor initialized (HRESULT 0x80070006)')
            self.assertEqual(log[-1], 'Navigation completed: success=1, status=0, source=' + URL)


class BrowserFailureTest(unittest.TestCase):
    """Failures of the browser set-up: the program runs on without a page until it is closed."""

    def finish(self, run):
        run.close_window()
        self.assertEqual(run.wait(), 0)

    def test_callbacks_without_an_object_show_their_box(self):
        cases = [
            ('environment-callback 0x80070002', 'EnvironmentCompleted', 'WebView2 environment callback',
             'WebView2 Runtime is unavailable.', '0x80070002'),
            ('environment-callback 0x0 no-object', 'EnvironmentCompleted', 'WebView2 environment callback',
             'WebView2 Runtime is unavailable.', '0x00000000'),
            ('controller-callback 0x80004005', 'ControllerCompleted', 'WebView2 controller callback',
             'Unable to create the Vireta browser controller.', '0x80004005'),
            ('controller-callback 0x0 no-object', 'ControllerCompleted', 'WebView2 controller callback',
             'Unable to create the Vireta browser controller.', '0x00000000'),
        ]
        for setting, event, line, text, hr in cases:
            with self.subTest(setting), ReceiverRun(tail=TAIL, scenario=[setting]) as run:
                self.assertEqual(run.read_box(), box(text, hr))
                self.assertTrue(run.wait_for_transcript(lambda r: r.get('returned') == event))
                self.assertEqual(returned(run, event), hr)
                suffix = '' if hr == '0x00000000' else ' (HRESULT ' + hr + ')'
                self.assertEqual(run.log_messages()[-2:], [line + suffix, text + suffix])
                self.assertEqual(run.calls('Navigate'), [])
                self.finish(run)

    def test_silent_stops_return_the_refusal_to_the_runtime(self):
        cases = [
            ('fail CreateCoreWebView2Controller 0x80004005', 'EnvironmentCompleted',
             'WebView2 environment callback', []),
            ('fail get_CoreWebView2 0x80004002', 'ControllerCompleted', 'WebView2 controller callback', []),
            ('fail add_WebMessageReceived 0x80004005', 'ControllerCompleted', 'WebView2 controller callback',
             ['add_WebMessageReceived']),
            ('fail add_PermissionRequested 0x80004005', 'ControllerCompleted', 'WebView2 controller callback',
             ['add_WebMessageReceived', 'add_PermissionRequested']),
            ('fail add_NavigationCompleted 0x80004005', 'ControllerCompleted', 'WebView2 controller callback',
             ['add_WebMessageReceived', 'add_PermissionRequested', 'add_NavigationCompleted']),
        ]
        for setting, event, last_line, registrations in cases:
            with self.subTest(setting), ReceiverRun(tail=TAIL, scenario=[setting]) as run:
                self.assertTrue(run.wait_for_transcript(lambda r: r.get('returned') == event))
                self.assertEqual(returned(run, event), setting.split()[-1])
                self.assertIsNone(run.read_box(timeout_ms=500))
                self.assertEqual(run.log_messages()[-1], last_line)
                self.assertEqual([c['call'] for c in run.calls() if c['call'].startswith('add_')], registrations)
                self.assertEqual(run.calls('Navigate'), [])
                self.finish(run)

    def test_settings_not_obtained_leave_the_defaults_and_navigation_goes_on(self):
        with ReceiverRun(tail=TAIL, scenario=['fail get_Settings 0x80004005', 'wait-for navigation-completed',
                                              'close']) as run:
            self.assertEqual(run.wait(), 0)
            self.assertEqual([c for c in run.calls() if c['call'].startswith('put_Are')], [])
            self.assertEqual([c['uri'] for c in run.calls('Navigate')], [URL])

    def test_navigation_not_started_shows_its_box(self):
        cases = [(TAIL, 'Navigate', ['Receiver URL: ' + URL]), ('--embedded', 'NavigateToString', [])]
        for tail, method, url_lines in cases:
            with self.subTest(method), ReceiverRun(tail=tail, scenario=['fail ' + method + ' 0x80070057']) as run:
                self.assertEqual(run.read_box(), box('Unable to load the receiver page.', '0x80070057'))
                self.assertTrue(run.wait_for_transcript(lambda r: r.get('returned') == 'ControllerCompleted'))
                self.assertEqual(returned(run, 'ControllerCompleted'), '0x80070057')
                self.assertEqual(run.log_messages()[-3 - len(url_lines):],
                                 ['WebView2 controller callback'] + url_lines +
                                 ['Receiver page navigation requested (HRESULT 0x80070057)',
                                  'Unable to load the receiver page. (HRESULT 0x80070057)'])
                self.finish(run)

    def test_unsuccessful_navigation_is_logged_without_a_box(self):
        with ReceiverRun(tail=TAIL, scenario=['navigation-fails host-name-not-resolved',
                                              'wait-for navigation-completed']) as run:
            self.assertTrue(run.wait_for_log('Navigation completed:'))
            self.assertIsNone(run.read_box(timeout_ms=500))
            self.assertEqual(run.log_messages()[-1], 'Navigation completed: success=0, status=13, source=' + URL)
            self.finish(run)


if __name__ == '__main__':
    unittest.main()

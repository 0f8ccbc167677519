"""Starts the WebView2 stand-in's browser bridge (Node, headless Chromium) for a test: the
receivers started while it runs get their page from a real browser."""
import os
import shutil
import subprocess

BRIDGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'sim', 'webview2', 'bridge',
                      'bridge.js')


class BrowserBridge:
    def __enter__(self):
        node = shutil.which('node')
        if node is None:
            raise RuntimeError('node is not on PATH (scripts/setup installs it)')
        self.process = subprocess.Popen([node, BRIDGE], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        if not line.startswith('listening 127.0.0.1:'):
            self.process.wait(timeout=30)
            raise RuntimeError('the bridge did not start: ' + self.process.stderr.read().strip())
        self.port = line.rsplit(':', 1)[1]
        return self

    def environment(self):
        return {'VIRETA_WEBVIEW2_BRIDGE': self.port}

    def __exit__(self, *exc):
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=20)
        self.process.stdout.close()
        self.process.stderr.close()
        return False

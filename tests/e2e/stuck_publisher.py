"""A writer of the shared frame buffer that stops inside its publish and holds the writers'
turn: the helper vireta_e2e_stuck_publisher under Wine, for as long as the context lasts."""
import os
import subprocess

WINE_RUN = os.environ.get('VIRETA_WINE_RUN', '')
HELPER = os.path.join(os.environ.get('VIRETA_BUILD_DIR', ''), 'test-bin', 'vireta_e2e_stuck_publisher.exe')


class StuckPublisher:
    def __init__(self, program_data):
        """`program_data`: the Linux path of the ProgramData folder whose buffer it holds."""
        self.program_data = program_data
        self.process = None

    def __enter__(self):
        folder = 'Z:' + os.path.abspath(self.program_data).replace('/', '\\')
        self.process = subprocess.Popen([WINE_RUN, HELPER, folder], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        if self.process.stdout.readline().strip() != b'inside publish':
            self.end()
            raise RuntimeError('the stuck publisher did not get inside its publish')
        return self

    def end(self):
        """Ends the holder where it stopped, as a kill would: the counter stays odd."""
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=30)
        self.process.stdout.close()

    def __exit__(self, *exc):
        self.end()
        return False

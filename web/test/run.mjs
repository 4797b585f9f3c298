// npm test: builds the web version (scripts/web-build does only what is missing), installs
// Debian's Chromium where no browser is on PATH, then runs the browser tests against it.
import { execFileSync, spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// The browser driver is pinned to the last release that runs on Debian 12's own Node.js 18.
if (Number(process.versions.node.split('.')[0]) < 18) {
  console.error(`npm test needs Node.js 18 or newer (this is ${process.versions.node}).`);
  process.exit(1);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const build = process.env.TESSADOT_WEB_BUILD || path.join(repo, 'build-web');
if (!process.env.TESSADOT_WEB_NO_BUILD) {
  execFileSync(path.join(repo, 'scripts', 'web-build'), [build], { stdio: 'inherit' });
}
if (!process.env.TESSADOT_CHROMIUM &&
    spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).status !== 0) {
  execFileSync('bash', ['-c', 'source scripts/packages.sh && scripts/install-deps "${WEB_TEST_PACKAGES[@]}"'],
    { cwd: repo, stdio: 'inherit' });
}
// One file at a time: the timing and CPU figures are not to share the machine with another.
let status = 0;
for (const file of ['web.test.mjs', 'access.test.mjs']) {
  const r = spawnSync(process.execPath, ['--test', path.join(here, file)], {
    stdio: 'inherit',
    env: { ...process.env, TESSADOT_WEB_SITE: path.join(build, 'site') },
  });
  status ||= r.status ?? 1;
}
process.exit(status);

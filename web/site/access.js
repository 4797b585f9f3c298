// The page's accessibility layer beside the canvas. The canvas is one labelled image;
// beside it, hidden from sight but not from the accessibility tree, the top screen's
// controls are real buttons (pressing one presses the game's control through its touch
// path), and a polite live region says what a sighted player sees change. The game tells
// the layer its screen through Module._td_access_json; nothing here draws or plays.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', 'Tessadot, the game screen');

  var hide = 'position:absolute;width:1px;height:1px;margin:-1px;padding:0;border:0;' +
      'overflow:hidden;clip:rect(0 0 0 0);clip-path:inset(50%);white-space:nowrap;';
  // Everything on the page sits in a landmark: the game in main, its controls in a nav.
  var main = document.createElement('main');
  canvas.parentNode.insertBefore(main, canvas);
  main.appendChild(canvas);
  var message = document.getElementById('message');
  if (message) main.appendChild(message);
  var title = document.createElement('h1');
  title.textContent = 'Tessadot';
  title.style.cssText = hide;
  main.appendChild(title);
  var nav = document.createElement('nav');
  nav.setAttribute('aria-label', 'Game controls');
  nav.style.cssText = hide;
  main.appendChild(nav);
  var live = document.createElement('div');
  live.id = 'td-live';
  live.setAttribute('role', 'status');
  live.setAttribute('aria-live', 'polite');
  live.style.cssText = hide;
  main.appendChild(live);
  // A key meant for a button here is the button's, not the game's as well.
  nav.addEventListener('keydown', function (e) { e.stopPropagation(); });

  var labels = [];
  var lines = [];  // what the screen showed at the last look
  var said = [];   // what had held still then
  function read() {
    var M = window.Module;
    if (!M || !M._td_access_json || !M.UTF8ToString) return null;
    try { return JSON.parse(M.UTF8ToString(M._td_access_json())); } catch (e) { return null; }
  }
  function press(i) {
    var M = window.Module;
    if (M && M._td_access_press) M._td_access_press(i);
    refresh();
  }
  // A still page is left alone: two looks after its last frame nothing more can change.
  var framesSeen = -1, stillLooks = 0;
  function refresh() {
    var M = window.Module;
    if (M && M.calledRun && M._td_frames_run) {
      var f = M._td_frames_run();
      if (f !== framesSeen) { framesSeen = f; stillLooks = 0; } else if (++stillLooks > 2) return;
    }
    var s = read();
    if (!s) return;
    if (s.controls.join('\n') !== labels.join('\n')) {
      var hadFocus = nav.contains(document.activeElement);
      nav.textContent = '';
      s.controls.forEach(function (label, i) {
        var b = document.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.addEventListener('click', function () { press(i); });
        nav.appendChild(b);
      });
      labels = s.controls;
      if (hadFocus && nav.firstChild) nav.firstChild.focus();
    }
    // Only what is new is said, in the order the screen shows it, once it has held for
    // two looks: a counting score is said when it stops, not at every step.
    var settled = s.lines.filter(function (l) { return lines.indexOf(l) >= 0; });
    lines = s.lines;
    var fresh = settled.filter(function (l) { return said.indexOf(l) < 0; });
    said = settled;
    if (fresh.length) live.textContent = fresh.join('. ');
  }
  window.tdAccessRefresh = refresh;
  setInterval(refresh, 100);
})();

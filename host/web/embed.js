// SPDX-License-Identifier: MIT
// The embed (embed.html): the page's program with the screen alone. A click
// holds the program and the next lets it go on (a run's recorded pace
// waits with it); the small link opens the same field or run in the whole
// page. It runs on a library in memory, so it never writes the library the
// visitor's browser keeps for the page.
'use strict';

(() => {
  const canvas = document.getElementById('screen');
  const held = document.getElementById('held');
  const message = document.getElementById('message');
  const openPage = document.getElementById('open-page');
  let holding = false;

  // The same link in the whole page.
  openPage.href = 'index.html' + location.hash;

  canvas.addEventListener('click', () => {
    if (ostrel.status !== 'running') return;
    holding = !holding;
    Module._web_hold(holding ? 1 : 0);
    held.hidden = !holding;
  });

  // A message is read in a few seconds; then the screen is whole again.
  let fade = null;
  new MutationObserver(() => {
    message.classList.remove('faded');
    clearTimeout(fade);
    fade = setTimeout(() => message.classList.add('faded'), 6000);
  }).observe(message, {childList: true, characterData: true, subtree: true});
})();

// SPDX-License-Identifier: MIT
// The screen's size on the page: 4:3, as large as the space page.css leaves
// it (#screen-area) allows. With a keyboard and mouse it is a whole multiple
// of 320 x 240 device pixels wherever one fits, so that every pixel of the
// picture is as wide as the next; on a touch device, where the width or the
// height of a small screen is worth more, it fills the space. Pixels stay
// sharp either way (image-rendering: pixelated).
//
// Touch devices are told apart here, before the program loads, so that the
// page is laid out for them from the start: body.touch shows the keys and
// the touch hint in place of the keyboard's.
'use strict';

const ostrelLayout = (() => {
  const PICTURE_WIDTH = 320, PICTURE_HEIGHT = 240;
  const area = document.getElementById('screen-area');
  const box = document.getElementById('screen-box');

  const touch = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  if (touch) document.body.classList.add('touch');

  // The largest 4:3 size in CSS pixels within width x height.
  function screenSize(width, height) {
    const scale = window.devicePixelRatio || 1;
    if (!touch) {
      const multiple = Math.floor(Math.min(width * scale / PICTURE_WIDTH, height * scale / PICTURE_HEIGHT));
      if (multiple >= 1) return [multiple * PICTURE_WIDTH / scale, multiple * PICTURE_HEIGHT / scale];
    }
    const fitted = Math.min(width, height * 4 / 3);
    // Whole device pixels, so that the edges stay sharp too.
    const across = Math.floor(fitted * scale) / scale;
    return [across, Math.floor(across * 3 / 4 * scale) / scale];
  }

  let shown = '';
  function fit() {
    const [width, height] = screenSize(area.clientWidth, area.clientHeight);
    const size = width + 'x' + height;
    if (size === shown) return;
    shown = size;
    box.style.width = width + 'px';
    box.style.height = height + 'px';
  }

  new ResizeObserver(fit).observe(area);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  // Full screen takes the stage: the screen with its message line and, on a
  // touch device, its keys. Where the browser offers it, the keyboard is
  // locked meanwhile, so that Esc (which ends the program) and the
  // browser's other keys reach the program; holding Esc still leaves.
  function toggleFullscreen() {
    if (document.fullscreenElement) return document.exitFullscreen().catch(() => {});
    return document.getElementById('stage').requestFullscreen({navigationUI: 'hide'}).then(() => {
      if (navigator.keyboard && navigator.keyboard.lock) return navigator.keyboard.lock(['Escape']).catch(() => {});
    }).catch(() => {});
  }
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  });

  return {fit, touch, toggleFullscreen};
})();

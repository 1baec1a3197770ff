// SPDX-License-Identifier: MIT
// The Contact sheet button: the library tool's sheet of the library the
// page keeps (ostrl115-lib sheet), drawn by the program's side and
// downloaded as ostrl115-sheet.png.
'use strict';

(() => {
  const REQUEST_SHEET = 5;  // as host/web/page_requests.cpp numbers it
  const PATH = '/ostrl115-sheet.png';
  const button = document.getElementById('contact-sheet');
  if (!button) return;

  button.onclick = async () => {
    const canvas = document.getElementById('screen');
    if (ostrel.status !== 'running') {
      ostrelPage.showMessage('The program is not running: there is no library to draw.');
      return canvas.focus();
    }
    const result = await ostrelPage.request(REQUEST_SHEET, PATH);
    if (result.status === 0) {
      const url = URL.createObjectURL(new Blob([FS.readFile(PATH)], {type: 'image/png'}));
      const anchor = document.createElement('a');
      anchor.href = url;
      anchor.download = PATH.slice(1);
      document.body.appendChild(anchor);
      anchor.click();
      anchor.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
      FS.unlink(PATH);
    }
    ostrelPage.showMessage(result.message.replace(' written to ' + PATH, ' downloaded as ' + PATH.slice(1)));
    canvas.focus();
  };
})();

// SPDX-License-Identifier: MIT
// Runs shared as links, in the page and in the embed (embed.html):
//   #run=...   a recording (ostrl115 --record, the page's Record button),
//              deflated and in base64url, as #field= carries a field; the
//              page plays it as the window's --replay does, at its recorded
//              pace (?speed=N|max: at that speed), and any key takes over.
//
//   ?record    the program from its start on the starter library in memory,
//              recorded (the Record button), until End recording; Share run
//              as link then gives its link.
//
// window.ostrel.recording: 'none', 'running' or 'ended'.
// window.ostrel.replay, for tests: {state: 'none' | 'playing' | 'ended',
// whole (the recording played to its end), why, frame and text (the frame
// buffer and text memory at the moment the replay ended)}.
'use strict';

const ostrelRun = (() => {
  // What the page reads of a link, and the most a recording in it may
  // inflate to: far more than any link made by the program holds, little
  // enough that a crafted one cannot fill the memory.
  const RUN_LINK_LIMIT = 64 * 1024;
  const RECORDING_LIMIT = 1024 * 1024;
  // The links the program makes stay within this (ostrl115-headless --link says why).
  const LONGEST_RUN_LINK = 32000;

  // Links are made and read as the page's field links are.
  const {base64url, fromBase64url, inflateBounded} = ostrelPage;

  async function deflate(bytes) {
    const response = new Response(new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate')));
    return new Uint8Array(await response.arrayBuffer());
  }

  function say(text) { ostrelPage.showMessage(text); }

  async function runLink() {
    const match = /^#run=(.*)$/.exec(location.hash);
    if (!match) return null;
    try {
      if (match[1].length > RUN_LINK_LIMIT) throw new Error('the link is too long');
      // The zlib format's checksum tells a damaged link from a sound one.
      return await inflateBounded(fromBase64url(match[1]), RECORDING_LIMIT);
    } catch (error) {
      say('The run in this link could not be read (it is damaged, or cut short); the program starts as usual.');
      return null;
    }
  }

  function refused(why) {
    say('The run in this link cannot be played (' + why + '); the program starts as usual.');
  }

  function started(atRecordedPace) {
    ostrel.replay = {state: 'playing'};
    say('Playing the run in this link' + (atRecordedPace ? ' at its recorded pace' : '') +
        ' on the starter library in memory; a key takes over.');
  }

  function ended(why, whole) {
    ostrel.replay = {state: 'ended', whole, why, frame: ostrel.frameBuffer(), text: ostrel.textMemory()};
    if (whole) say('The run is over: the program is yours (on a library in memory, which nothing stores).');
    else if (why === 'a key was pressed') say('You took over the run: the program is yours.');
    else say('The run stopped here (' + why + '): the program is yours.');
  }

  // The page's address without its query and fragment, and the embed's beside it.
  function pageAddress() { return location.href.replace(/#.*$/, '').replace(/\?.*$/, ''); }
  function embedAddress() { return pageAddress().replace(/[^/]*$/, '') + 'embed.html'; }

  // What another page puts in to show a field or a run of a link.
  function embedSnippet(link) {
    const fragment = link.slice(link.indexOf('#'));
    return '<iframe src="' + embedAddress() + fragment + '" width="640" height="480" style="border:0" ' +
           'title="Ostrel Life" allowfullscreen></iframe>';
  }

  // Beside a link the page shares: the snippet that embeds it in another page.
  function showSnippet(link) {
    const box = document.getElementById('embed-snippet');
    if (!box) return;
    box.value = embedSnippet(link);
    box.hidden = false;
  }

  // The Record button starts the program again from its start on the
  // starter library in memory (?record), so that the run replays the same
  // wherever its link is opened; pressed again, it ends the recording.
  let recording = 'none';  // 'running' or 'ended' once the page records
  let recordingPath = null;

  function recordingStarted() {
    recording = 'running';
    ostrel.recording = 'running';
    byId('record').textContent = 'End recording';
    say('Recording the session from the program\'s start, on the starter library in memory: ' +
        'End recording ends it, Share run as link then gives its link.');
  }

  function recordingEnded(path) {
    recording = 'ended';
    ostrel.recording = 'ended';
    recordingPath = path;
    byId('record').textContent = 'Record';
    say('The recording has ended: Share run as link gives its link.');
  }

  function record() {
    if (recording === 'running') return Module._web_end_recording();
    if (!window.confirm('Start the program again, on the starter library, and record the session until ' +
                        'End recording? Your library stays as it is.'))
      return;
    location.href = pageAddress() + '?record';
  }

  async function shareRun() {
    if (recording === 'running') Module._web_end_recording();
    if (recording !== 'ended')
      return say('There is no run to share yet: Record starts a recording, End recording ends it.');
    const packed = await deflate(FS.readFile(recordingPath));
    const link = pageAddress() + '#run=' + base64url(packed);
    if (link.length > LONGEST_RUN_LINK)
      return say('This run makes a link of ' + link.length + ' characters, more than the ' + LONGEST_RUN_LINK +
                 ' a run link may have (what forum posts and chat messages keep whole): record a shorter run.');
    const box = byId('share-link');
    box.value = link;
    box.hidden = false;
    box.select();
    showSnippet(link);
    try {
      await navigator.clipboard.writeText(link);
      say('A link to this run is on the clipboard (and below).');
    } catch (error) {
      say('A link to this run is below: copy it from there.');
    }
  }

  function byId(id) { return document.getElementById(id) || document.createElement('span'); }

  function wire() {
    const canvas = document.getElementById('screen');
    byId('record').onclick = () => { record(); canvas.focus(); };
    byId('share-run').onclick = () => shareRun().then(() => canvas.focus());
  }

  return {base64url, deflate, runLink, refused, started, ended, embedSnippet, showSnippet, pageAddress,
          recordingStarted, recordingEnded, wire, LONGEST_RUN_LINK};
})();

ostrelRun.wire();
ostrel.recording = 'none';

ostrel.replay = {state: 'none'};
// A run link pasted into a tab that shows the page already changes only the
// fragment, which loads nothing by itself.
window.addEventListener('hashchange', () => { if (location.hash.startsWith('#run=')) location.reload(); });

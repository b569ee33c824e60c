// main.js: the page's side of start-up and of the end: the one Form1 that the page's events go to.
mergeInto(LibraryManager.library, {
    $Page: {
        form: 0,        // the C++ Form1, once its window is up
        ended: false,   // End was pressed, or the page failed: nothing of the game runs any more

        // Whether an event of the page may go to the module now.
        running: function() {
            return Page.form !== 0 && !Page.ended && !ABORT;
        },

        // In use: a game started, a box open, or the game ended by End, whichever way the player
        // got there (the page is then not reloaded for a newer version).
        inUse: function() {
            return Timer1.handle !== 0 || document.getElementById('box').open || !document.getElementById('ended').hidden;
        },

        halt: function() {
            Page.ended = true;
            Timer1.stop();
        },
    },
    $Page__deps: ['$Timer1'],
});

// messagebox.js: the modal message box on the page's dialog: the application title as its caption,
// the text, one OK button; the error box with the error icon.
mergeInto(LibraryManager.library, {
    $MessageBox: {
        // Opens the box and returns at once; `closed` is called once the player has closed it.
        show: function(kind, text, closed) {
            const box = document.getElementById('box');
            box.classList.toggle('error', kind === BoxKind.Error);
            box.querySelector('.caption').textContent = AppTitle.title;
            box.querySelector('.text').textContent = text;
            const ok = box.querySelector('button');
            // OK is both the default and the cancel button: Enter and Escape close the box wherever
            // the focus is, and a click anywhere but on OK (the box's text, or beside the box, which
            // the browser counts as the box's own backdrop) leaves the focus and its mark on OK.
            const onKey = function(event) {
                if (event.key === 'Tab') {  // the box's one button keeps the focus
                    event.preventDefault();
                    ok.focus();
                    return;
                }
                if (event.key !== 'Enter' && event.key !== 'Escape') return;
                // The key that closes the box is the box's alone: the game goes on as the box
                // closes, and the window behind it must not take the same press as its own.
                event.preventDefault();
                event.stopPropagation();
                box.close();
            };
            const keepFocus = function(event) {
                if (event.target !== ok) event.preventDefault();
            };
            // The game goes on the moment the box is closed, whichever way (Enter or Escape, OK, the
            // browser's own close request), before any other event of the page: the box closes by
            // dropping its open attribute, and the observer is told in the same task. The dialog's
            // close event would come only with the next frame in some browsers, and until then the
            // window would take clicks and keys while the game still waited in the box.
            const watch = new MutationObserver(function() {
                if (box.open) return;
                watch.disconnect();
                document.removeEventListener('keydown', onKey, true);
                document.removeEventListener('mousedown', keepFocus, true);
                closed();
            });
            watch.observe(box, {attributes: true, attributeFilter: ['open']});
            document.addEventListener('keydown', onKey, true);
            document.addEventListener('mousedown', keepFocus, true);
            box.showModal();
            // OK is the default button and shows it, as a desktop box's does, however the box was
            // opened: the dialog has already focused it as the last input would have it.
            ok.blur();
            ok.focus({focusVisible: true});
        },
    },
    $MessageBox__deps: ['$AppTitle', '$BoxKind'],

    // Opens the box over the window and returns at once; the box's closing goes to the game as an
    // event of its own.
    pimbolo_messagebox_show__deps: ['$MessageBox', '$Page'],
    pimbolo_messagebox_show: function(kind, text, length) {
        MessageBox.show(kind, UTF8ToString(text, length), function() {
            if (Page.running()) _pimbolo_box_closed(Page.form);
        });
    },
});

// pushbutton.js: Start and End: the browser's own buttons, whose clicks and focus go to the game.
mergeInto(LibraryManager.library, {
    $PushButton: {
        buttons: {},    // by the game's focus number
        pending: null,  // the button a key asked to press, clicked once the key's call has returned

        // The element of a focus number, or null for the window itself.
        focusOf: function(element) {
            for (const button in PushButton.buttons) {
                if (PushButton.buttons[button] === element) return Number(button);
            }
            return null;
        },

        clickPending: function() {
            const button = PushButton.pending;
            PushButton.pending = null;
            if (button !== null) PushButton.buttons[button].click();
        },
    },

    pimbolo_pushbutton_bind__deps: ['$PushButton', '$Page'],
    pimbolo_pushbutton_bind: function(button, id, length) {
        const element = document.getElementById(UTF8ToString(id, length));
        PushButton.buttons[button] = element;
        element.addEventListener('click', function() {
            if (Page.running()) _pimbolo_button_clicked(Page.form, button);
        });
        element.addEventListener('focus', function() {
            if (Page.running()) _pimbolo_focus_on(Page.form, button);
        });
    },

    pimbolo_pushbutton_set_enabled__deps: ['$PushButton'],
    pimbolo_pushbutton_set_enabled: function(button, enabled) {
        PushButton.buttons[button].disabled = !enabled;
    },

    pimbolo_pushbutton_focus__deps: ['$PushButton'],
    pimbolo_pushbutton_focus: function(button, markShown) {
        const element = PushButton.buttons[button];
        if (document.activeElement !== element) element.focus({focusVisible: !!markShown});
    },

    pimbolo_pushbutton_click_after_key__deps: ['$PushButton'],
    pimbolo_pushbutton_click_after_key: function(button) {
        PushButton.pending = button;
    },
});

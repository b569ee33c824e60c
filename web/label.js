// label.js: the count and the instructions: the page's label elements.
mergeInto(LibraryManager.library, {
    $Label: {
        labels: [],  // by the game's label number
    },

    pimbolo_label_bind__deps: ['$Label'],
    pimbolo_label_bind: function(label, id, length) {
        Label.labels[label] = document.getElementById(UTF8ToString(id, length));
    },

    pimbolo_label_set_text__deps: ['$Label'],
    pimbolo_label_set_text: function(label, text, length) {
        Label.labels[label].textContent = UTF8ToString(text, length);
    },

    pimbolo_label_hide__deps: ['$Label'],
    pimbolo_label_hide: function(label) {
        Label.labels[label].hidden = true;
    },
});

// picture.js: the balls' pictures: the page's img elements, moved where the game says.
mergeInto(LibraryManager.library, {
    $Picture: {
        balls: [],  // index 1 to 9
    },

    pimbolo_picture_bind__deps: ['$Picture'],
    pimbolo_picture_bind: function(ball, id, length) {
        Picture.balls[ball] = document.getElementById(UTF8ToString(id, length));
    },

    pimbolo_picture_set_top__deps: ['$Picture'],
    pimbolo_picture_set_top: function(ball, top) {
        Picture.balls[ball].style.top = top + 'px';
    },
});

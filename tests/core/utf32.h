// utf32.h: texts compared code point by code point, read as the game reads UTF-8.
#pragma once

#include "pimbolo/utf8.h"

using pimbolo::utf32;

// apptitle.h: the application title, made from the module's file name as a program's is from its
// file's; the boxes take it as their caption.
#pragma once

void setApplicationTitle();

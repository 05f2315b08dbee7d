#pragma once

#include <QString>

// The program's numbered strings: command prompts, captions, messages.
// An unknown number gives an empty string.
QString LoadString(int id);

// A command string is "status-bar prompt\ntooltip"; these split it.
// A string without a line break is all prompt and has no tooltip.
QString CommandPrompt(int id);
QString CommandTooltip(int id);

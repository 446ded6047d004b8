/*
 * Formats printf-style messages and writes them to standard error or standard output, optionally
 * prefixed with the current model. MessageModel objects swap the shared model state in and out,
 * and Print reads it for each message. Nested objects must end in reverse order, or a stale model
 * comes back.
 */
#include "text/console.h"

#include <cstdarg>
#include <cstdio>

#include "text/words.h"

namespace {
// set on the converting thread before a conversion starts and its workers print
std::string messageModel;
bool modelNamed = false;

void Print(std::FILE* stream, bool named, const char* head, const char* format, std::va_list arguments)
{
    // An empty model gets no prefix, even from WarnOfModel, which passes true here.
    if (named && !messageModel.empty()) std::fprintf(stream, "%s: ", ForTerminal(messageModel).c_str());
    std::fputs(head, stream);
    std::vfprintf(stream, format, arguments);
}
} // namespace

MessageModel::MessageModel(const std::string& model, bool named)
    : earlier_(messageModel), earlierNamed_(modelNamed)
{
    messageModel = model;
    modelNamed = named;
}

MessageModel::~MessageModel()
{
    messageModel = earlier_;
    modelNamed = earlierNamed_;
}

void Warn(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    Print(stderr, modelNamed, "", format, arguments);
    va_end(arguments);
}

void WarnOfModel(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    Print(stderr, true, "", format, arguments);
    va_end(arguments);
}

void Sorry(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    // With a.obj named, the line starts "a.obj: Sorry... "; format must bring its own newline.
    Print(stdout, modelNamed, "Sorry... ", format, arguments);
    va_end(arguments);
}

#pragma once
// The lines the program prints about a conversion: warnings on standard error, Sorry lines on
// standard output. Under -q, for batches, each begins with the OBJ file it is about and ": ",
// so that a log of many conversions says which model each line is about.
#include <string>

// The model (the OBJ file as its argument names it) that the lines are about while it lives, and
// whether they name it (-q); the model before it comes back when it ends.
class MessageModel {
  public:
    MessageModel(const std::string& model, bool named);
    ~MessageModel();
    MessageModel(const MessageModel&) = delete;
    MessageModel& operator=(const MessageModel&) = delete;

  private:
    std::string earlier_;
    bool earlierNamed_;
};
// A warning on standard error, as printf formats it (the model first when named).
void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A warning that names the model whatever -q says ("MODEL: ..."), for lines that must say which
// model they are about.
void WarnOfModel(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A Sorry line on standard output ("Sorry... " and the text; the model first when named).
void Sorry(const char* format, ...) __attribute__((format(printf, 1, 2)));

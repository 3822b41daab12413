#pragma once

#include <QString>

#include <cstdint>

namespace qrv {

// Hands out "Key1", "Key2", ... for risks and employees. One counter serves a whole run of the
// program, so a key is never handed out twice.
class KeyCounter {
public:
    QString MakeNewKey()
    {
        if (next_ < 0)
            next_ = 0;
        ++next_;
        // Built in one allocation: keys are made for every risk of every profile read.
        char16_t buffer[24] = {u'K', u'e', u'y'};
        char16_t digits[20];
        int count = 0;
        for (std::int64_t n = next_; n > 0; n /= 10)
            digits[count++] = char16_t(u'0' + n % 10);
        for (int i = 0; i < count; ++i)
            buffer[3 + i] = digits[count - 1 - i];
        return QString(reinterpret_cast<const QChar*>(buffer), 3 + count);
    }
    std::int64_t LastNumber() const { return next_; }

private:
    std::int64_t next_ = 0;
};

} // namespace qrv

#pragma once

#include <string>

class ISEPcmConvert;

// Told, on the converting thread, where the WAV copy of a recording was written.
class ISEPcmConvertDelegate {
 public:
  virtual ~ISEPcmConvertDelegate() = default;
  virtual void pcmConvertDidEnd(ISEPcmConvert& convert, const std::string& fileURL) = 0;
};

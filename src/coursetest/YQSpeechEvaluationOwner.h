#pragma once

// The read-aloud screen that runs an evaluation session: it draws the level, reacts to the end
// of listening and keeps the score of its current sentence.
class YQSpeechEvaluationOwner {
 public:
  virtual ~YQSpeechEvaluationOwner() = default;
  virtual void volumeDidChange(double /*volume*/) {}
  // Speech ended or the evaluation was cancelled.
  virtual void endRecording() = 0;
  // The total score (0 to 5) of the reading of the current sentence.
  virtual void evaluationDidScore(float totalScore) = 0;
};

#pragma once
// Where a part reports that something it holds changed: the engine draws the next frame
// and lays the canvas out afresh before anyone reads it again.
namespace engine {

class ChangeSink {
  public:
    virtual void MarkChanged() = 0;

  protected:
    ~ChangeSink() = default;
};

}  // namespace engine

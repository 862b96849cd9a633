/*
 * Finds values for linear equalities and inequalities by a simplex method that takes in
 * constraints one at a time. add() only queues; solve() splits the queue into independent groups,
 * and addConstraint() rewrites each constraint in terms of the current tableau, picks a symbol to
 * solve it for and re-optimizes. A tableau row states its basic symbol as a constant plus
 * multiples of non-basic symbols, which count as zero, so the constant is the symbol's value.
 * rows_, objective_ and, while it is set, artificial_ must go through the same substitutions, or
 * they would describe different systems.
 */
#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kEpsilon = 1e-8;
bool nearZero(double v) { return std::abs(v) < kEpsilon; }
constexpr LayoutSolver::Variable kInvalid = -1;
}  // namespace

LayoutSolver::Expression& LayoutSolver::Expression::add(const Expression& e, double c) {
  for (const auto& t : e.terms) terms.push_back({t.variable, t.coefficient * c});
  constant += e.constant * c;
  return *this;
}

// ---- Rows

namespace {
template <class Cells>
auto locate(Cells& cells, int s) {
  return std::lower_bound(cells.begin(), cells.end(), s,
                          [](const auto& c, int key) { return c.first < key; });
}
}  // namespace

void LayoutSolver::Row::insert(Symbol s, double c) {
  auto it = locate(cells, s);
  if (it != cells.end() && it->first == s) {
    it->second += c;
    if (nearZero(it->second)) cells.erase(it);
  } else if (!nearZero(c)) {
    cells.insert(it, {s, c});
  }
}

// Adds `c` times another row by merging two sorted lists: {1: 2, 3: 1} plus 2 times {1: -1, 4: 3}
// gives {3: 1, 4: 6}, as symbol 1 cancels out.
void LayoutSolver::Row::insert(const Row& row, double c) {
  constant += row.constant * c;
  // Merged into a buffer that is reused from merge to merge (swapped with the row's own).
  thread_local std::vector<Cell> merged;
  merged.clear();
  auto a = cells.cbegin();
  auto b = row.cells.cbegin();
  while (a != cells.cend() || b != row.cells.cend()) {
    if (b == row.cells.cend() || (a != cells.cend() && a->first < b->first)) {
      merged.push_back(*a++);
    } else if (a == cells.cend() || b->first < a->first) {
      double v = b->second * c;
      if (!nearZero(v)) merged.push_back({b->first, v});
      ++b;
    } else {
      double v = a->second + b->second * c;
      if (!nearZero(v)) merged.push_back({a->first, v});
      ++a, ++b;
    }
  }
  cells.swap(merged);
}

void LayoutSolver::Row::remove(Symbol s) {
  auto it = locate(cells, s);
  if (it != cells.end() && it->first == s) cells.erase(it);
}

void LayoutSolver::Row::reverseSign() {
  constant = -constant;
  for (auto& [s, v] : cells) v = -v;
}

// Reads the row as 0 = constant + cells and turns it into an expression for `s`, which must have a
// cell: 0 = -10 + 2x becomes x = 5.
void LayoutSolver::Row::solveFor(Symbol s) {
  double coefficient = -1.0 / coefficientFor(s);
  remove(s);
  constant *= coefficient;
  for (auto& [sym, v] : cells) v *= coefficient;
}

// Here the row already defines `lhs`; moving it to the other side as -1 gives a row equal to zero,
// which is then solved for `rhs`.
void LayoutSolver::Row::solveFor(Symbol lhs, Symbol rhs) {
  insert(lhs, -1.0);
  solveFor(rhs);
}

double LayoutSolver::Row::coefficientFor(Symbol s) const {
  auto it = locate(cells, s);
  return it != cells.end() && it->first == s ? it->second : 0.0;
}

void LayoutSolver::Row::substitute(Symbol s, const Row& row) {
  double c = coefficientFor(s);
  if (c == 0.0) return;
  remove(s);
  insert(row, c);
}

void LayoutSolver::Objective::insert(Symbol s, const Weight& w) {
  auto [it, added] = cells.try_emplace(s, Weight(w.size(), 0.0));
  bool zero = true;
  for (std::size_t i = 0; i < w.size(); ++i) {
    it->second[i] += w[i];
    if (!nearZero(it->second[i])) zero = false;
  }
  if (zero) cells.erase(it);
}

void LayoutSolver::Objective::insert(const Row& row, const Weight& w) {
  for (std::size_t i = 0; i < w.size(); ++i) constant[i] += row.constant * w[i];
  for (const auto& [s, c] : row.cells) {
    Weight part(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) part[i] = w[i] * c;
    insert(s, part);
  }
}

void LayoutSolver::Objective::substitute(Symbol s, const Row& row) {
  auto it = cells.find(s);
  if (it == cells.end()) return;
  // Copied because erasing the cell destroys the weight that insert() still needs.
  Weight w = it->second;
  cells.erase(it);
  insert(row, w);
}

// ---- Solver

LayoutSolver::Symbol LayoutSolver::newSymbol(Kind kind) {
  kinds_.push_back(kind);
  return static_cast<Symbol>(kinds_.size() - 1);
}

LayoutSolver::Variable LayoutSolver::newVariable() {
  variableSymbols_.push_back(newSymbol(Kind::External));
  return static_cast<Variable>(variableSymbols_.size() - 1);
}

void LayoutSolver::add(const Expression& expression, LayoutRelation relation, double priority,
                       int tag) {
  pending_.push_back({expression, relation, priority, tag});
}

// One entry per level, with 1 at the priority's own: with levels {750, 250}, 250 gives {0, 1}. A
// required priority has no level and gives zeros.
LayoutSolver::Weight LayoutSolver::weightOf(double priority) const {
  Weight w(levels_.size(), 0.0);
  auto it = std::find(levels_.begin(), levels_.end(), priority);
  if (it != levels_.end()) w[it - levels_.begin()] = 1.0;
  return w;
}

LayoutSolver::Weight LayoutSolver::scaled(const Weight& w, double c) const {
  Weight out(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) out[i] = w[i] * c;
  return out;
}

bool LayoutSolver::isNegative(const Weight& w) const {
  for (double v : w) {
    if (!nearZero(v)) return v < 0;
  }
  return false;
}

std::vector<int> LayoutSolver::solve() {
  // Constraints that share no variable do not affect each other: each group is solved in a
  // tableau of its own, which keeps every tableau small.
  std::vector<int> group(variableSymbols_.size());
  for (std::size_t i = 0; i < group.size(); ++i) group[i] = static_cast<int>(i);
  auto find = [&](int v) {
    while (group[v] != v) v = group[v] = group[group[v]];
    return v;
  };
  for (const auto& p : pending_) {
    for (std::size_t k = 1; k < p.expression.terms.size(); ++k) {
      int a = find(p.expression.terms[0].variable), b = find(p.expression.terms[k].variable);
      if (a != b) group[b] = a;
    }
  }
  std::map<int, std::vector<const Pending*>> groups;
  std::vector<int> failed;
  for (const auto& p : pending_) {
    bool hasTerm = std::any_of(p.expression.terms.begin(), p.expression.terms.end(),
                               [](const Term& t) { return !nearZero(t.coefficient); });
    if (hasTerm) {
      groups[find(p.expression.terms.front().variable)].push_back(&p);
      continue;
    }
    double c = p.expression.constant;  // nothing to solve: it holds or it does not
    bool holds = p.relation == LayoutRelation::Equal         ? nearZero(c)
                 : p.relation == LayoutRelation::LessOrEqual ? c <= kEpsilon
                                                             : c >= -kEpsilon;
    if (!holds && p.priority >= 1000) failed.push_back(p.tag);
  }
  // Variables that end up without a row keep this zero.
  values_.assign(variableSymbols_.size(), 0.0);
  for (const auto& [root, members] : groups) {
    rows_.clear();
    levels_.clear();
    for (const Pending* p : members) {
      if (p->priority < 1000) levels_.push_back(p->priority);
    }
    std::sort(levels_.begin(), levels_.end(), std::greater<>());
    levels_.erase(std::unique(levels_.begin(), levels_.end()), levels_.end());
    objective_ = Objective{};
    objective_.constant.assign(levels_.size(), 0.0);
    // Order matters: of two contradicting required constraints, the one added first stays and the
    // later one's tag is reported.
    for (const Pending* p : members) {
      if (!addConstraint(*p)) failed.push_back(p->tag);
    }
    // Only this group's variables can have rows in this tableau.
    for (const Pending* p : members) {
      for (const Term& t : p->expression.terms) {
        auto it = rows_.find(variableSymbols_[t.variable]);
        if (it != rows_.end()) values_[t.variable] = it->second.constant;
      }
    }
  }
  std::sort(failed.begin(), failed.end());
  return failed;
}

bool LayoutSolver::addConstraint(const Pending& p) {
  bool required = p.priority >= 1000;
  Row row;
  row.constant = p.expression.constant;
  for (const auto& term : p.expression.terms) {
    if (nearZero(term.coefficient)) continue;
    Symbol s = variableSymbols_[term.variable];
    // Basic symbols must not appear inside rows, so a variable that has a row is replaced by it.
    auto basic = rows_.find(s);
    if (basic != rows_.end()) {
      row.insert(basic->second, term.coefficient);
    } else {
      row.insert(s, term.coefficient);
    }
  }
  Symbol marker = kInvalid, other = kInvalid;
  Weight weight = weightOf(p.priority);
  if (p.relation != LayoutRelation::Equal) {
    // The slack takes up the distance to the limit and may not go below zero: x - 80 <= 0 becomes
    // x - 80 + slack = 0.
    double coefficient = p.relation == LayoutRelation::LessOrEqual ? 1.0 : -1.0;
    marker = newSymbol(Kind::Slack);
    row.insert(marker, coefficient);
    if (!required) {
      other = newSymbol(Kind::Error);
      row.insert(other, -coefficient);
      objective_.insert(other, weight);
    }
  } else if (!required) {
    // Two non-negative errors hold the excess and the shortfall: an optional x = 100 becomes x =
    // 100 + marker - other, and both carry the weight in the objective.
    marker = newSymbol(Kind::Error);
    other = newSymbol(Kind::Error);
    row.insert(marker, -1.0);
    row.insert(other, 1.0);
    objective_.insert(marker, weight);
    objective_.insert(other, weight);
  } else {
    // A dummy stands for zero and is never chosen to enter the basis; it gives a redundant
    // equality a symbol to be solved for.
    marker = newSymbol(Kind::Dummy);
    row.insert(marker, 1.0);
  }
  // A slack or error solved for through a negative coefficient then starts at zero or more.
  if (row.constant < 0) row.reverseSign();

  Symbol subject = chooseSubject(row, marker, other);
  if (subject == kInvalid && allDummies(row)) {
    if (!nearZero(row.constant)) return false;  // a required equality that contradicts
    subject = marker;                           // redundant: already implied
  }
  // Only required constraints get here: an optional one has two markers of opposite sign, so one
  // of them qualifies as subject.
  if (subject == kInvalid) {
    // A required constraint that cannot hold must leave no trace: keep the tableau to restore.
    auto savedRows = rows_;
    auto savedObjective = objective_;
    if (!addWithArtificialVariable(row)) {
      rows_ = std::move(savedRows);
      objective_ = std::move(savedObjective);
      return false;
    }
  } else {
    row.solveFor(subject);
    // Done before the row is stored, so that the subject is not substituted into its own
    // definition. If the subject is an error, its weight moves to the symbols of its row.
    substitute(subject, row);
    rows_[subject] = row;
  }
  optimizeObjective();
  return true;
}

// A free variable is preferred since it may take any value; otherwise a marker needs a negative
// coefficient, which with the non-negative constant gives it a valid start.
LayoutSolver::Symbol LayoutSolver::chooseSubject(const Row& row, Symbol marker,
                                                 Symbol other) const {
  for (const auto& [s, c] : row.cells) {
    if (kinds_[s] == Kind::External) return s;
  }
  for (Symbol candidate : {marker, other}) {
    if (candidate == kInvalid) continue;
    Kind k = kinds_[candidate];
    if ((k == Kind::Slack || k == Kind::Error) && row.coefficientFor(candidate) < 0) {
      return candidate;
    }
  }
  return kInvalid;
}

bool LayoutSolver::allDummies(const Row& row) const {
  return std::all_of(row.cells.begin(), row.cells.end(),
                     [&](const auto& cell) { return kinds_[cell.first] == Kind::Dummy; });
}

// Finds out whether a required row can hold by setting a temporary symbol equal to it and driving
// that symbol to zero. With x = 100 + m - o and a new x <= 80, it starts as 20 + m - o + slack; o
// enters and becomes 20 + m + slack, and x drops to 80 - slack.
bool LayoutSolver::addWithArtificialVariable(const Row& row) {
  Symbol art = newSymbol(Kind::Slack);
  rows_[art] = row;
  artificialRow_ = row;
  artificial_ = &artificialRow_;
  optimizeArtificial();
  // A remainder above zero means that the constraint contradicts the required ones already in the
  // tableau.
  bool success = nearZero(artificialRow_.constant);
  artificial_ = nullptr;
  auto it = rows_.find(art);
  if (it != rows_.end()) {
    Row basic = it->second;
    rows_.erase(it);
    if (basic.cells.empty()) return success;
    Symbol entering = kInvalid;
    // The temporary symbol can still be basic at zero; it is swapped for a slack or error so that
    // its row can stay.
    for (const auto& [s, c] : basic.cells) {
      if (kinds_[s] == Kind::Slack || kinds_[s] == Kind::Error) {
        entering = s;
        break;
      }
    }
    if (entering == kInvalid) return false;
    basic.solveFor(art, entering);
    substitute(entering, basic);
    rows_[entering] = basic;
  }
  for (auto& [s, r] : rows_) r.remove(art);
  objective_.cells.erase(art);
  return success;
}

void LayoutSolver::substitute(Symbol s, const Row& row) {
  for (auto& [basic, r] : rows_) r.substitute(s, row);
  objective_.substitute(s, row);
  if (artificial_) artificial_->substitute(s, row);
}

// Raising `entering` lowers each row where its coefficient is negative; the row that reaches zero
// first limits the step and has to leave. Free variables have no lower limit, so their rows do not
// count.
LayoutSolver::Symbol LayoutSolver::leavingRow(Symbol entering) const {
  double best = INFINITY;
  Symbol found = kInvalid;
  for (const auto& [s, r] : rows_) {
    if (kinds_[s] == Kind::External) continue;
    double c = r.coefficientFor(entering);
    if (c < 0) {
      double ratio = -r.constant / c;
      if (ratio < best) {
        best = ratio;
        found = s;
      }
    }
  }
  return found;
}

void LayoutSolver::pivot(Symbol entering) {
  Symbol leaving = leavingRow(entering);
  Row row = rows_[leaving];
  rows_.erase(leaving);
  row.solveFor(leaving, entering);
  substitute(entering, row);
  rows_[entering] = row;
}

void LayoutSolver::optimizeObjective() {
  for (;;) {
    // Taking the lowest-numbered candidate here, and on ties in leavingRow(), is Bland's rule,
    // which prevents endless cycling in exact arithmetic.
    Symbol entering = kInvalid;
    for (const auto& [s, w] : objective_.cells) {
      if (kinds_[s] != Kind::Dummy && isNegative(w)) {
        entering = s;
        break;
      }
    }
    // pivot() relies on there being a leaving row, so this test must come first.
    if (entering == kInvalid || leavingRow(entering) == kInvalid) return;
    pivot(entering);
  }
}

void LayoutSolver::optimizeArtificial() {
  for (;;) {
    Symbol entering = kInvalid;
    for (const auto& [s, c] : artificialRow_.cells) {
      if (kinds_[s] != Kind::Dummy && c < -kEpsilon) {
        entering = s;
        break;
      }
    }
    if (entering == kInvalid || leavingRow(entering) == kInvalid) return;
    pivot(entering);
  }
}

// Answers 0 for an unknown variable and before the first solve().
double LayoutSolver::value(Variable variable) const {
  if (variable < 0 || static_cast<std::size_t>(variable) >= values_.size()) return 0;
  return values_[variable];
}

}  // namespace platform

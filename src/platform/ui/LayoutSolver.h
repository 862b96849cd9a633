#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "platform/ui/LayoutAnchor.h"

namespace platform {

// A linear constraint solver in the manner of Cassowary (a simplex tableau over unrestricted
// variables, with slack, error and dummy symbols). Priorities are strictly ordered: the
// objective is a vector with one weight per distinct priority, compared lexicographically,
// so that no number of lower-priority errors outweighs one of a higher priority. Required
// constraints (priority 1000) that conflict with those added before them are left out and
// reported.
class LayoutSolver {
 public:
  using Variable = int;
  struct Term {
    Variable variable;
    double coefficient;
  };
  struct Expression {
    std::vector<Term> terms;
    double constant = 0;
    Expression& add(Variable v, double c) {
      terms.push_back({v, c});
      return *this;
    }
    Expression& add(const Expression& e, double c);
  };

  Variable newVariable();
  // Adds `expression (relation) 0` at `priority`; `tag` comes back when it cannot be met.
  void add(const Expression& expression, LayoutRelation relation, double priority, int tag);
  // Solves everything added; answers the tags of the required constraints that were left out.
  std::vector<int> solve();
  double value(Variable variable) const;

 private:
  enum class Kind { External, Slack, Error, Dummy };
  using Symbol = int;
  using Weight = std::vector<double>;
  // Cells sorted by symbol: rows are merged far more often than looked into.
  using Cell = std::pair<Symbol, double>;
  struct Row {
    double constant = 0;
    std::vector<Cell> cells;
    void insert(Symbol s, double c);
    void insert(const Row& row, double c);
    void remove(Symbol s);
    void reverseSign();
    void solveFor(Symbol s);
    void solveFor(Symbol lhs, Symbol rhs);
    double coefficientFor(Symbol s) const;
    void substitute(Symbol s, const Row& row);
  };
  struct Objective {
    Weight constant;
    std::map<Symbol, Weight> cells;
    void insert(Symbol s, const Weight& w);
    void insert(const Row& row, const Weight& w);
    void substitute(Symbol s, const Row& row);
  };
  struct Pending {
    Expression expression;
    LayoutRelation relation;
    double priority;
    int tag;
  };

  Symbol newSymbol(Kind kind);
  Weight weightOf(double priority) const;
  Weight scaled(const Weight& w, double c) const;
  bool isNegative(const Weight& w) const;
  bool addConstraint(const Pending& constraint);
  Symbol chooseSubject(const Row& row, Symbol marker, Symbol other) const;
  bool allDummies(const Row& row) const;
  bool addWithArtificialVariable(const Row& row);
  void substitute(Symbol s, const Row& row);
  void optimizeObjective();
  void optimizeArtificial();
  void pivot(Symbol entering);
  Symbol leavingRow(Symbol entering) const;

  std::vector<Pending> pending_;
  std::vector<double> levels_;  // distinct priorities below required, highest first
  std::vector<Kind> kinds_;
  std::vector<Symbol> variableSymbols_;
  std::map<Symbol, Row> rows_;
  Objective objective_;
  Row* artificial_ = nullptr;
  Row artificialRow_;
  std::vector<double> values_;
};

}  // namespace platform

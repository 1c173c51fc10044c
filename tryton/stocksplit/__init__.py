# Stock Split's own module: the split texts on products, the split reference and details on stock moves, and the
# posting of a split pair in one transaction.
from trytond.pool import Pool

from . import stocksplit


def register():
    Pool.register(
        stocksplit.Template,
        stocksplit.Product,
        stocksplit.Move,
        stocksplit.SplitCounter,
        stocksplit.AutoSplitHold,
        module='stocksplit', type_='model')

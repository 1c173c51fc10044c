try:
    from trytond.modules.stocksplit.tests.test_stocksplit import suite
except ImportError:
    from .test_stocksplit import suite

__all__ = ['suite']
